// The page around the game: the emscripten Module (canvas, arguments from the URL, console output),
// the test hook window.trubelix, sound that starts with the first gesture, and the one-time note
// when progress cannot be kept.
//
// URL parameters: autoplay=N runs the bot for N levels, seed=S seeds the run, headless=1 runs the
// bot without drawing (as fast as frames run), dpr=R caps the device pixel ratio (default 2),
// lowpower=0|1 keeps the full render scale and quality or starts at the lowest (default: chosen from
// the frame rate).
(function() {
  'use strict';
  var params = new URLSearchParams(location.search);
  var hook = window.trubelix = {
    events: [],      // every trace line as an object ({"t","frame","type",...})
    bot: [],         // the bot's level records
    lines: [],       // every JSON line the game wrote, as text
    frames: 0,
    renderedFrames: 0,
    firstFrameMs: undefined,
    storageNote: '',
    exitCode: undefined,
    botDone: false,
    onStartScreen: true,
    // The guns' shot sounds (content/assets/sounds): the first after a scene load starts play.
    shotClips: ['pistol', 'smg', 'm4', 'mp50', 'shotgun', 'grenadeLuncher', 'arrow', 'arrow1', 'arrow2', 'crazy'],
  };

  function showNote(text, ms) {
    var note = document.getElementById('note');
    note.textContent = text;
    note.style.display = 'block';
    setTimeout(function() { note.style.display = 'none'; }, ms);
  }
  hook.noteStorage = function(why) {
    if (hook.storageNote) return;  // once
    hook.storageNote = 'Progress cannot be saved in this browser, so it will be lost when the page closes.';
    console.warn('trubelix: browser storage unavailable (' + why + '); progress is kept for this visit only');
    showNote(hook.storageNote, 6000);
  };

  // The loading screen: the data file's download as a bar, replaced by the game at its first frame.
  function progress(text) {
    var m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m && +m[2] > 0) document.getElementById('progress').style.width = (100 * m[1] / m[2]) + '%';
  }
  hook.onFirstFrame = function() {
    var l = document.getElementById('loading');
    if (l) l.style.display = 'none';
  };

  // The screen stays awake during play (Wake Lock API where present): taken on a touch in play,
  // given back on the start screen (each scene load shows it) and when the page is hidden.
  var wake = null;
  hook.wakeLock = 'none';
  function keepAwake() {
    if (wake || document.hidden || !navigator.wakeLock || hook.onStartScreen) return;
    navigator.wakeLock.request('screen').then(function(lock) {
      wake = lock;
      hook.wakeLock = 'held';
      lock.addEventListener('release', function() { wake = null; hook.wakeLock = 'released'; });
    }).catch(function() { hook.wakeLock = 'refused'; });
  }
  function letSleep() { if (wake) wake.release(); }
  document.addEventListener('touchend', function() { setTimeout(keepAwake, 0); }, true);
  document.addEventListener('mouseup', function() { setTimeout(keepAwake, 0); }, true);
  // The browser drops the lock itself when the page is hidden; it is taken again on return to play.
  document.addEventListener('visibilitychange', function() { if (document.hidden) letSleep(); else keepAwake(); });

  // Phone manners: no pinch or double-tap zoom, no text selection or long-press menu. CSS
  // (touch-action, user-select) covers most browsers; these cover the ones that ignore it.
  function prevent(e) { e.preventDefault(); }
  ['gesturestart', 'gesturechange', 'gestureend', 'dblclick', 'selectstart', 'contextmenu'].forEach(function(type) {
    document.addEventListener(type, prevent, { passive: false });
  });
  document.addEventListener('touchmove', function(e) { if (e.touches.length > 1) e.preventDefault(); }, { passive: false });

  // Full screen on the first tap, where the browser allows it (an installed app already is).
  hook.fullscreen = 'not asked';
  function enterFullscreen() {
    document.removeEventListener('touchend', enterFullscreen, true);
    document.removeEventListener('click', enterFullscreen, true);
    var root = document.documentElement;
    var standalone = window.matchMedia && matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (standalone || document.fullscreenElement || !request) { hook.fullscreen = 'not needed'; return; }
    try {
      var asked = request.call(root, { navigationUI: 'hide' });
      hook.fullscreen = 'asked';
      if (asked && asked.then) {
        asked.then(function() { hook.fullscreen = 'entered'; }, function() { hook.fullscreen = 'refused'; });
      }
    } catch (e) { hook.fullscreen = 'refused'; }
  }
  document.addEventListener('touchend', enterFullscreen, true);
  document.addEventListener('click', enterFullscreen, true);

  // The canvas's size changes with the safe area too, which fires no resize of the window: SDL
  // sizes its drawing buffer on a window resize, so one is sent whenever the canvas's CSS size changes.
  if (window.ResizeObserver) {
    var seen = '';
    new ResizeObserver(function(entries) {
      var r = entries[entries.length - 1].contentRect;
      var size = r.width + 'x' + r.height;
      if (seen && size !== seen) window.dispatchEvent(new Event('resize'));
      seen = size;
    }).observe(document.getElementById('canvas'));
  }

  // Where the game's canvas sits (inside the safe area) and the insets themselves, in CSS pixels.
  hook.layout = function() {
    var probe = document.createElement('div');
    probe.style.cssText = 'position:fixed;visibility:hidden;padding:env(safe-area-inset-top,0px) ' +
      'env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
    document.body.appendChild(probe);
    var cs = getComputedStyle(probe);
    var insets = { top: parseFloat(cs.paddingTop), right: parseFloat(cs.paddingRight),
                   bottom: parseFloat(cs.paddingBottom), left: parseFloat(cs.paddingLeft) };
    probe.remove();
    var r = document.getElementById('canvas').getBoundingClientRect();
    return { viewport: { width: innerWidth, height: innerHeight }, insets: insets,
             canvas: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
             buffer: { width: document.getElementById('canvas').width, height: document.getElementById('canvas').height } };
  };

  // Low power: when frames run slow, the page steps down one level per slow window of frames: the
  // render scale (the pixel ratio the canvas is drawn at) to the next lower of STEPS, and the engine's
  // render quality (shadow-map texel density, share of particles emitted) to the next of QUALITY.
  // A level lowers whichever still can, so a phone already at a low pixel ratio still gains. After
  // FAST_HOLD ms of fast frames it steps back up one level; a level that turned slow again soon after
  // such a step waits twice as long before the next try, so it never swings to and fro every second.
  // `lowpower=0` keeps everything full; `lowpower=1` starts at the lowest level.
  var STEPS = [2, 1.5, 1.25, 1, 0.75];
  var QUALITY = [{ shadow: 1, particles: 1 }, { shadow: 0.75, particles: 0.75 }, { shadow: 0.5, particles: 0.5 },
                 { shadow: 0.35, particles: 0.35 }, { shadow: 0.25, particles: 0.25 }];
  var SLOW_MS = 1000 / 50;  // a window whose median interval is above this (under 50 fps) is slow
  var FAST_MS = 1000 / 56;  // at or below this (56 fps and up, near the display's pace) is fast
  var FAST_HOLD = 5000;     // fast this long (ms, unbroken) before a step up
  var RETRY_WITHIN = 10000; // a step down this soon after a step up doubles the wait for the next
  var WINDOW = 30;          // rendered frames per judgement (by their median interval)
  var STALL_MS = 2000;      // a longer gap between frames is a stall, not a frame
  var power = { mode: 'auto', scale: 0, level: 0, steps: [], intervals: [], last: 0, settle: 0,
                fastSince: 0, hold: FAST_HOLD, lastUp: -1e9, quality: QUALITY[0], sentLevel: 0, engine: null };
  hook.power = power;
  // The render scale of each level, never above the device's (capped) pixel ratio.
  function scaleOf(level) {
    var s = power.topScale;
    for (var i = 0, n = 0; i < STEPS.length && n < level; i++) if (STEPS[i] < s - 1e-6) { s = STEPS[i]; n++; }
    return s;
  }
  function levels() {  // how many levels there are below the top
    var below = STEPS.filter(function(s) { return s < power.topScale - 1e-6; }).length;
    return Math.max(below, QUALITY.length - 1);
  }
  function setLevel(level, why) {
    var scale = scaleOf(level);
    power.steps.push({ at: Math.round(performance.now()), from: power.scale, to: scale, level: level, why: why });
    power.level = level;
    power.quality = QUALITY[Math.min(level, QUALITY.length - 1)];
    power.intervals = [];
    power.fastSince = 0;
    if (scale !== power.scale) {
      power.scale = scale;
      power.settle = 10;  // the frames right after a change pay for the new buffer: not judged
      if (window.Module) {
        Module.maxPixelRatio = scale;
        // SDL reads the pixel ratio again on a resize of the window.
        window.dispatchEvent(new Event('resize'));
      }
    }
    sendQuality();
  }
  // The engine takes the quality from its next frame (the web host's export); until the game has
  // started, the request waits for its first frame.
  function sendQuality() {
    var set = window.Module && Module._trubelix_set_render_quality;
    if (!set || power.sentLevel === power.level) return;
    set(power.quality.shadow, power.quality.particles);
    power.sentLevel = power.level;
  }
  // Every frame: what the engine reports in use ({shadowMapSize, shadowDetail, particleEmission}).
  hook.onEngineQuality = function(report) {
    power.engine = report;
    sendQuality();
  };
  hook.onRenderedFrame = function(now) {
    if (power.mode !== 'auto') return;
    var gap = now - power.last;
    power.last = now;
    // Long stalls (a debugger, a page the browser froze) say nothing about the drawing's cost.
    if (gap <= 0 || gap > STALL_MS) { power.fastSince = 0; return; }
    if (power.settle > 0) { power.settle--; return; }
    power.intervals.push(gap);
    if (power.intervals.length < WINDOW) return;
    // The window's median: one slow frame (a scene load) does not make a window slow, while a phone
    // whose every frame takes a quarter of a second is judged slow like any other.
    var sorted = power.intervals.slice().sort(function(a, b) { return a - b; });
    var typical = (sorted[(WINDOW - 1) >> 1] + sorted[WINDOW >> 1]) / 2;
    power.intervals = [];
    power.fps = Math.round(10000 / typical) / 10;
    if (typical > SLOW_MS) {
      if (power.level >= levels()) return;
      if (now - power.lastUp < RETRY_WITHIN) power.hold *= 2;  // the level above was too much
      setLevel(power.level + 1, power.fps + ' fps');
    } else if (typical <= FAST_MS && power.level > 0) {
      if (!power.fastSince) power.fastSince = now;
      if (now - power.fastSince >= power.hold) {
        power.lastUp = now;
        setLevel(power.level - 1, power.fps + ' fps for ' + Math.round((now - power.fastSince) / 1000) + ' s');
      }
    } else {
      power.fastSince = 0;
    }
  };
  document.addEventListener('visibilitychange', function() { power.intervals = []; power.last = 0; });

  function fail(text) {
    var f = document.getElementById('failure');
    f.textContent = text;
    f.style.display = 'flex';
  }

  var args = ['--trace', '-'];
  var autoplay = parseInt(params.get('autoplay') || '0', 10);
  if (autoplay > 0) args.push('--autoplay', '--levels', String(autoplay));
  if (params.get('seed') !== null && /^[0-9]+$/.test(params.get('seed'))) args.push('--seed', params.get('seed'));
  if (autoplay > 0 && params.get('headless') === '1') args.push('--headless');
  if (params.get('mute') === '1') args.push('--mute');
  var dpr = parseFloat(params.get('dpr') || '2');
  if (!(dpr > 0)) dpr = 2;
  power.topScale = power.scale = Math.min(dpr, (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1);
  if (params.get('lowpower') === '0') power.mode = 'off';
  else if (params.get('lowpower') === '1') {
    power.mode = 'on';
    power.level = levels();
    power.scale = scaleOf(power.level);
    power.quality = QUALITY[QUALITY.length - 1];
    power.sentLevel = 0;  // sent at the first frame
  }

  function onLine(text) {
    if (text.charAt(0) === '{') {
      try {
        var obj = JSON.parse(text);
        hook.lines.push(text);
        if (typeof obj.type === 'string') {
          hook.events.push(obj);
          // A scene load shows the start screen; the first shot after it starts play.
          if (obj.type === 'scene_load') { hook.onStartScreen = true; letSleep(); }
          else if (obj.type === 'sound' && hook.onStartScreen && hook.shotClips.indexOf(obj.clip) >= 0) {
            hook.onStartScreen = false;
            keepAwake();
          }
        }
        else if (typeof obj.result === 'string' && typeof obj.level === 'number') {
          hook.bot.push(obj);
          if (autoplay > 0 && hook.bot.length >= autoplay) hook.botDone = true;
        }
      } catch (e) { /* not JSON: an ordinary line */ }
    }
    console.log(text);
  }

  // Sound: browsers keep Web Audio suspended until a gesture; every context the game makes is
  // resumed on the first touch, click or key.
  var contexts = [];
  var Base = window.AudioContext || window.webkitAudioContext;
  if (Base) {
    var Tracked = function() {
      var ctx = Reflect.construct(Base, arguments, Tracked);
      contexts.push(ctx);
      return ctx;
    };
    Tracked.prototype = Base.prototype;
    Object.setPrototypeOf(Tracked, Base);
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  function resumeAudio() {
    contexts.forEach(function(c) { if (c.state === 'suspended') c.resume(); });
  }
  ['touchend', 'pointerup', 'mouseup', 'keydown', 'click'].forEach(function(type) {
    document.addEventListener(type, resumeAudio, true);
  });
  hook.audioState = function() { return contexts.map(function(c) { return c.state; }); };

  if (!window.WebAssembly) fail('This browser has no WebAssembly, which Trubelix needs.');
  else if (!document.createElement('canvas').getContext('webgl2')) fail('This browser has no WebGL 2, which Trubelix needs.');

  // Offline play: the service worker keeps the whole site (secure contexts only, localhost counts).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function(e) {
      console.warn('trubelix: no offline copy (' + e + ')');
    });
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    maxPixelRatio: power.scale,
    trubelixHook: hook,
    print: onLine,
    printErr: function(text) {
      if (/\berror\b/i.test(text)) console.error(text); else console.warn(text);
    },
    onExit: function(code) { hook.exitCode = code; },
    setStatus: progress,
    onAbort: function(what) { fail('Trubelix stopped: ' + what); },
  };
})();
