import { chromium } from '@playwright/test';
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--disable-gpu'] });
const ctx = await b.newContext({ viewport: { width: 1280, height: 720 } });
const xs = [];
for (let i = 0; i < 7; i++) {
  const p = await ctx.newPage();
  await p.goto('file:///work/wt/editorfiles/out/web/chanbase-editor.html');
  await p.waitForSelector('body[data-ready="true"]');
  await p.locator('#file-input').setInputFiles('/tmp/ef-full.db');
  await p.waitForFunction(() => window.chanbaseTimings.some((t) => t.action === 'open'));
  xs.push(await p.evaluate(() => window.chanbaseTimings.find((t) => t.action === 'open').ms));
  if (i === 6) {
    await p.evaluate(() => { window.chanbaseTimings.length = 0; });
    await p.locator('#file-input').setInputFiles('/tmp/ef-full.db');
    await p.waitForFunction(() => window.chanbaseTimings.some((t) => t.action === 'open'));
    console.log('second', await p.evaluate(() => window.chanbaseTimings.find((t) => t.action === 'open').ms));
  }
  await p.close();
}
console.log(xs.map((x) => x.toFixed(0)).join(' '));
await b.close();
