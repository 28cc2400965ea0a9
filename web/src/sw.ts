// The editor's service worker, for the page served by a web server: it
// keeps the page's files (the bundle the build made, its icons and its app
// manifest) in the browser's cache at the first visit, and serves them from
// there, so that the page opens with the network off and a browser can
// install it as an app. The build writes it as sw.js at the page's root and
// puts in the list of files and a name of the cache that changes with their
// contents (vite.config.ts); a new build is thus a new worker, which takes
// over at once and drops the caches of the old. The single-file editor
// registers none: it needs no server and no cache.

// The worker's own global scope: tsconfig.sw.json types this file with the
// WebWorker library instead of the DOM's, and as a module the name self
// can be given the service worker's type.
export {};
declare const self: ServiceWorkerGlobalScope;

const FILES: readonly string[] = JSON.parse('__CHANBASE_FILES__') as string[];
const CACHE = 'chanbase-editor-__CHANBASE_VERSION__';

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      await cache.addAll(['./', ...FILES]);
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name.startsWith('chanbase-editor-') && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      // The page's address may carry a query; its files are the same. The
      // server's Vary (Origin, for the scripts the page loads with
      // crossorigin) would tell the cached file from the one asked for.
      const kept = await (await caches.open(CACHE)).match(request, { ignoreSearch: true, ignoreVary: true });
      return kept ?? fetch(request);
    })(),
  );
});
