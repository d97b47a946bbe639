// The page's service worker, written by the site's build with the list of the page's own files and a hash
// of their bytes: the page plays with no server once it has been visited. It answers only for those files
// (and the page's folder itself), so whatever else the server serves beside the page (a table, an API, its
// health and metrics) always goes to the network.
'use strict';

const files = @FILES@;
const scope = self.registration.scope;
// A cache per folder of the origin, so that a page elsewhere on the same server keeps its own.
const cachePrefix = 'glimmerquake ' + scope + ' ';
const cacheName = cachePrefix + '@HASH@';
const cached = new Set(files.map((file) => new URL(file, scope).href));
const pageUrl = new URL('index.html', scope).href;

self.addEventListener('install', (event) => {
  // Past the browser's own HTTP cache, so that the files are those this list was made from.
  const requests = files.map((file) => new Request(new URL(file, scope), {cache: 'reload'}));
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

// A new build takes over at once: the pages open have loaded all they need, and the old cache goes.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // The page's address may carry a query (a replay to watch): it is still the page.
  url.search = '';
  url.hash = '';
  const href = url.href === scope ? pageUrl : url.href;
  if (!cached.has(href)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(href))
    .then((answer) => answer || fetch(request)));
});
