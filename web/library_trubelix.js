// The web build's own JS library: emscripten's device pixel ratio, capped by the page (its
// Module.maxPixelRatio, 2 unless the page says otherwise), so a phone at 3x does not pay for 9x the
// pixels of its CSS size. SDL reads it when it sizes the canvas.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['maxPixelRatio'] || 2;
    return Math.min(ratio, cap);
  },
});
