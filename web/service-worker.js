// The static site's service worker, made by the build (web/site-worker.cmake fills in the
// build and the files): it keeps every file of this version of the site in a cache named by
// the build, so the site works offline after the first visit, and answers the page from that
// cache alone, so a page never mixes the files of two versions.
//
// A new version (new files, so a new build name and a new worker) is cached whole beside the
// old one and waits; the page tells it to take over when no conversation is under way
// (dorvish-web.js, offlineSite), then reloads from it. Taking over removes the old cache.
'use strict';

const cacheName = 'dorvish-site-@DORVISH_SITE_BUILD@';
const files = [@DORVISH_SITE_FILES@];

self.addEventListener('install', (event) => {
  // Each checked with the server rather than taken from the browser's HTTP cache, which may
  // still hold files of the old version (a file the page has just fetched costs a 304 only).
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith('dorvish-site-') && name !== cacheName)
    .map((name) => caches.delete(name)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
