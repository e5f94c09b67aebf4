// Runs inside the game's module before it starts: the store's file system and the page hook's
// frame reports (with the render quality the engine has in use). The page (page.js) creates Module and window.trubelix before this runs.
//
// The store: SQLite's file lives in /data, an IDBFS mount read from the browser's IndexedDB before
// the game starts and written back after every frame with a durable commit, and when the page is
// hidden or closed. Where IndexedDB is missing or refuses (private modes, full quota), the game runs
// on from memory and the player is told once that progress cannot be kept.
(function() {
  var hook = Module['trubelixHook'] || {};
  var dataDir = '/data';
  var storage = { mounted: false, ok: false, syncing: false, again: false, flushes: 0, error: '' };
  hook.storage = storage;

  function storageFailed(why) {
    storage.ok = false;
    storage.error = String(why && why.message || why);
    if (hook.noteStorage) hook.noteStorage(storage.error);
  }

  function flush() {
    if (!storage.mounted || !storage.ok) return;
    if (storage.syncing) { storage.again = true; return; }
    storage.syncing = true;
    try {
      FS.syncfs(false, function(err) {
        storage.syncing = false;
        if (err) { storageFailed(err); return; }
        storage.flushes++;
        if (storage.again) { storage.again = false; flush(); }
      });
    } catch (e) {
      storage.syncing = false;
      storageFailed(e);
    }
  }
  hook.flushStore = flush;

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    ENV['XDG_DATA_HOME'] = dataDir;
    FS.mkdir(dataDir);
    try {
      FS.mount(IDBFS, {}, dataDir);
      storage.mounted = true;
    } catch (e) {
      storageFailed(e);
      return;
    }
    addRunDependency('trubelix-store');
    var done = false;
    function ready(err) {
      if (done) return;
      done = true;
      if (err) storageFailed(err); else storage.ok = true;
      removeRunDependency('trubelix-store');
    }
    try {
      FS.syncfs(true, ready);
    } catch (e) {
      ready(e);
    }
    // A browser that never answers (storage blocked by policy) must not keep the game from starting.
    setTimeout(function() { ready('the browser storage did not answer'); }, 3000);
  });

  document.addEventListener('visibilitychange', function() { if (document.hidden) flush(); });
  window.addEventListener('pagehide', flush);

  Module['trubelixHost'] = {
    afterFrame: function(frames, rendered, commit, quality) {
      hook.frames = frames;
      if (hook.onEngineQuality) hook.onEngineQuality(quality);
      if (rendered) {
        hook.renderedFrames = (hook.renderedFrames || 0) + 1;
        if (hook.onRenderedFrame) hook.onRenderedFrame(performance.now());
        if (hook.firstFrameMs === undefined) {
          hook.firstFrameMs = performance.now();
          if (hook.onFirstFrame) hook.onFirstFrame();
        }
      }
      if (commit) flush();
    },
  };
})();
