// The web build's own JS library: emscripten's device pixel ratio, capped by the page (its
// Module.maxPixelRatio, 2 unless the page says otherwise), so a phone at 3x does not pay for 9x the
// pixels of its CSS size. SDL reads it when it sizes the canvas.
//
// fsync: emscripten's own makes every fsync of a file on IDBFS write the whole mount to IndexedDB
// and wait for it, suspending the program mid-call. The store's durability comes instead from the
// page's flush after every frame with a commit (pre.js), so fsync only returns.
mergeInto(LibraryManager.library, {
  fd_sync: function(fd) {
    return 0;
  },
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['maxPixelRatio'] || 2;
    return Math.min(ratio, cap);
  },
});
