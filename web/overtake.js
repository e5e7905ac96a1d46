// The page's side of the browser build (see src/platform/app/web_page.h): the saved-data
// folder on IndexedDB, the console, new tabs, the screen's rotation, first-frame marks, and
// what the browser allows only from a tap (sound, full screen, landscape, motion sensors).
mergeInto(LibraryManager.library, {
  $OT__deps: ['$FS', '$IDBFS', '$AL'],
  $OT: {
    dir: null,
    syncing: false,
    synced: '',
    warned: false,
    askedFullscreen: false,
    askedMotion: false,
    // What the folder looks like now: each file's name and change time. The folder's own
    // time covers a file made and removed within a frame (a journal).
    signature: function () {
      var node = FS.lookupPath(OT.dir).node;
      var parts = [node.timestamp];
      for (var name in node.contents) parts.push(name, node.contents[name].timestamp);
      return parts.join(' ');
    },
    sync: function () {
      if (!OT.dir || OT.syncing) return;  // a change during a write is taken after it
      var now = OT.signature();
      if (now === OT.synced) return;
      OT.syncing = true;
      FS.syncfs(false, function (err) {
        OT.syncing = false;
        if (err) {
          if (!OT.warned) console.warn('saved data: the browser refused to store it (' + err + ')');
          OT.warned = true;
          return;
        }
        OT.synced = now;
      });
    },
    // Browsers start sound, full screen, the landscape lock and (on some phones) the motion
    // sensors only from a tap or a key, so each first tap asks for what is still missing.
    onGesture: function (event) {
      var ctx = AL.currentCtx && AL.currentCtx.audioCtx;
      if (ctx && ctx.state !== 'running') ctx.resume().catch(function () {});
      if (!OT.askedMotion && typeof DeviceMotionEvent !== 'undefined' &&
          typeof DeviceMotionEvent.requestPermission === 'function') {
        OT.askedMotion = true;
        DeviceMotionEvent.requestPermission().catch(function () {});
      }
      var touch = event.pointerType === 'touch' || event.type === 'touchend';
      if (touch && !OT.askedFullscreen && document.documentElement.requestFullscreen) {
        OT.askedFullscreen = true;
        document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(function () {
          if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
        }).catch(function () {});
      }
    },
  },

  ot_js_mount_store__deps: ['$OT'],
  ot_js_mount_store: function (dirPtr) {
    OT.dir = UTF8ToString(dirPtr);
    ['pointerup', 'touchend', 'keydown'].forEach(function (type) {
      document.addEventListener(type, OT.onGesture, true);
    });
    // Leaving the page (a closed tab, a switch to another app) writes the folder back.
    window.addEventListener('pagehide', OT.sync);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') OT.sync();
    });
    try { FS.mkdir(OT.dir); } catch (e) { /* already there */ }
    FS.mount(IDBFS, {}, OT.dir);
    FS.syncfs(true, function (err) {
      if (err) console.warn('saved data: cannot read the browser\'s storage (' + err + '); starting afresh');
      OT.synced = OT.signature();
      _ot_web_store_loaded();
    });
  },

  ot_js_sync_store_if_changed__deps: ['$OT'],
  ot_js_sync_store_if_changed: function () {
    OT.sync();
  },

  ot_js_console_line: function (level, textPtr) {
    var text = UTF8ToString(textPtr);
    if (level >= 2) console.error(text);
    else if (level === 1) console.warn(text);
    else console.log(text);
  },

  ot_js_screen_angle: function () {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? window.orientation : 0;
  },

  ot_js_mark_frame: function (whatPtr) {
    var what = UTF8ToString(whatPtr);
    Module['firstFrames'] = Module['firstFrames'] || {};
    Module['firstFrames'][what] = performance.now();
    console.log('first ' + what + ' frame at ' + performance.now().toFixed(0) + ' ms');
  },

  ot_js_sound_running__deps: ['$AL'],
  ot_js_sound_running: function () {
    var ctx = AL.currentCtx && AL.currentCtx.audioCtx;
    return ctx && ctx.state === 'running' ? 1 : 0;
  },

  ot_js_open_in_new_tab: function (uriPtr) {
    var tab = window.open(UTF8ToString(uriPtr), '_blank');
    if (!tab) return 0;
    tab.opener = null;  // the store's page gets no handle on the game's
    return 1;
  },
});
