// Keeps the page playable with no network: the build's files are cached when the worker installs,
// the hashed ones are answered from that cache, and the page itself is asked of the network first so
// that a new build is taken at the next start. A new build's worker drops the older caches.

// Written in when the page is built: the cache's name (the build's hash) and the files it holds.
const build = /*@WORKER_FILES@*/ null;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(build.cache).then((cache) => cache.addAll(build.files)).then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("zoo-isles-") && name !== build.cache).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    // Any address of the page (?scripted and the like) is the one page.
    event.respondWith(
      fetch(request).catch(() => caches.open(build.cache).then((cache) => cache.match("./")).then((page) => page || Response.error())),
    );
    return;
  }
  event.respondWith(
    caches.open(build.cache).then((cache) => cache.match(request, { ignoreSearch: true })).then((kept) => kept || fetch(request)),
  );
});
