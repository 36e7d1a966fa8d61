// Keeps the site's files so that the game plays without the network after
// one visit. tools/build-web writes in the list of files and a version made
// from their contents: a changed site is a changed worker, which the browser
// installs in place of this one, and the old files go.
'use strict';
const version = '@VERSION@';
const files = [@FILES@];
const cacheName = 'torvak-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('torvak-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The kept file when there is one (a test's ?seed=N is the same page), else
// the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
