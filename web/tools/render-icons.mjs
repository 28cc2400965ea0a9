// Renders the editor's icon, public/icons/chanbase.svg, into the PNG sizes
// the app manifest names beside it (browsers and systems that take no SVG
// icon), in Debian's Chromium: node tools/render-icons.mjs after a change of
// the SVG; commit the PNGs with it.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const icons = fileURLToPath(new URL('../public/icons/', import.meta.url));
const svg = readFileSync(`${icons}chanbase.svg`, 'utf8');
const browser = await chromium.launch({ executablePath: process.env['CHROMIUM'] ?? '/usr/bin/chromium' });
try {
  for (const size of [192, 512]) {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    await page.setContent(`<style>html,body{margin:0;background:transparent}</style><img src="data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}" width="${size}" height="${size}">`);
    await page.locator('img').screenshot({ path: `${icons}chanbase-${size}.png`, omitBackground: true });
    await page.close();
  }
} finally {
  await browser.close();
}
