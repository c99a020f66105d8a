// The page's offline copy: every file of the game is cached when the worker installs, and served
// from the cache from then on, so a second visit plays without the network. The cache's name
// changes with any file of the build, which replaces the old copy when a new build is served.
const CACHE = 'pimbo-@PIMBO_CACHE_VERSION@';
const FILES = ['./', 'index.html', 'manifest.webmanifest', 'pimbo.js', 'pimbo.wasm', 'pimbo.data',
               'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('pimbo-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
