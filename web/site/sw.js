// Keeps the page working offline: the page and the core are cached when the worker is installed,
// everything else (the synthesizer, the sound font) when it is first fetched. The build names
// the cache after the site's contents, so a new site replaces the old cache.
const CacheName = 'vorelin-@SITE_VERSION@';
const Shell = ['./', 'index.html', 'style.css', 'app.js', 'core.js', 'messages.js', 'player.js', 'synth.js',
  'sending.js', 'keyboard.js', 'vorelin-core.js', 'vorelin-core.wasm', 'icon.svg', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CacheName).then((cache) => cache.addAll(Shell)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== CacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CacheName).then(async (cache) => {
      const cached = await cache.match(request, { ignoreSearch: true });
      if (cached) return cached;
      const response = await fetch(request);
      if (response.ok) cache.put(request, response.clone());
      return response;
    }),
  );
});
