// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the browser build, run before the game starts (a
// --pre-js of the link). It gives the game:
//  - its data folder (/persist) kept in the browser's IndexedDB: loaded before
//    main runs, written back after the frame in which anything under it was
//    written (each SQLite transaction ends in writes) and when the page is
//    hidden or left;
//  - the environment the page sets in globalThis.BRIND_ENV (server addresses
//    for tests and staging, as BRIND_* variables are on the desktop);
//  - HTTP through fetch() for the engine's HTTP client;
//  - Module.driver(command): the automation driver's one-line commands, each
//    answered with the same JSON text as on the desktop;
//  - the resources, from the packages the page shell started fetching (one
//    picture density only): the first package before main runs, the later
//    one after the first frame (Module.brindLaterFilesArrived says when it
//    is in; the game waits for it before it shows anything drawn from it);
//  - the on-screen keyboard of a phone: while a text field of the game has
//    the focus, the shell's hidden input has the page's, and what is typed
//    into it goes on to the game;
//  - what a page shows once the game has quit.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var dataFolder = '/persist';
  var dirty = false, syncing = false, again = false;

  function underData(path) {
    return typeof path === 'string' && (path === dataFolder || path.indexOf(dataFolder + '/') === 0);
  }

  // Any change under the data folder marks it for the next write-back.
  function watchWrites() {
    function watch(name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        if (underData(pathOf.apply(null, arguments))) dirty = true;
        return original.apply(FS, arguments);
      };
    }
    var first = function (path) { return path; };
    var streamPath = function (stream) { return stream && stream.path; };
    watch('write', streamPath);
    watch('unlink', first);
    watch('rename', function (from, to) { return underData(from) ? from : to; });
    watch('truncate', first);
    watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    watch('mkdir', first);
    watch('rmdir', first);
  }

  function keepFiles(always) {
    if (!dirty && !always) return;
    if (syncing) { again = true; return; }
    syncing = true;
    dirty = false;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('brindlewick: the saved game could not be stored in this browser', error);
      if (again) { again = false; keepFiles(true); }
    });
  }
  Module.brindKeepFiles = keepFiles;

  // ---- The resources
  var resources = '/resources';
  var opened = {};  // every resource the game opened, for the page's tests

  // A package: its table (the packer's .json) and its bytes, as files under /.
  function unpack(files) {
    var table = files[0], bytes = new Uint8Array(files[1]);
    table.files.forEach(function (file) {
      var slash = file.filename.lastIndexOf('/');
      var folder = file.filename.slice(0, slash), name = file.filename.slice(slash + 1);
      FS.createPath('/', folder.slice(1), true, true);
      FS.createDataFile(folder, name, bytes.subarray(file.start, file.end), true, true, true);
    });
  }
  function packageFailed(error) {
    var status = document.getElementById('status');
    if (status) {
      status.hidden = false;
      status.textContent = 'The game could not be loaded / Игру не удалось загрузить: ' + error;
    }
    throw error;
  }
  function watchOpens() {
    var original = FS.open;
    FS.open = function (path) {
      if (typeof path === 'string' && path.indexOf(resources + '/') === 0) {
        opened[path.slice(resources.length + 1)] = true;
      }
      return original.apply(FS, arguments);
    };
  }
  Module.brindOpenedResources = function () { return Object.keys(opened).sort(); };
  Module.brindLaterFilesArrived = false;
  function fetchLater() {
    Module.brindFetchPackage('later').then(function (files) {
      unpack(files);
      Module.brindLaterFilesArrived = true;
    }, packageFailed);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    watchOpens();
    addRunDependency('brind-first-files');
    Module.brindFirstFiles.then(function (files) {
      unpack(files);
      removeRunDependency('brind-first-files');
    }, packageFailed);
  });
  Module.preRun.push(function () {
    var env = globalThis.BRIND_ENV || {};
    Object.keys(env).forEach(function (key) {
      if (typeof env[key] === 'string') ENV[key] = env[key];
    });
    FS.mkdir(dataFolder);
    FS.mount(IDBFS, {}, dataFolder);
    addRunDependency('brind-data');
    FS.syncfs(true, function (error) {
      // Without storage (a private window may refuse it) the game still
      // plays; it only forgets at the next visit.
      if (error) console.warn('brindlewick: this browser keeps no saved game', error);
      watchWrites();
      removeRunDependency('brind-data');
    });
  });

  function hidden() { keepFiles(true); }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
  window.addEventListener('pagehide', hidden);

  // ---- HTTP
  var transfers = {};
  function done(id, status, bytes, error) {
    var body = 0, length = 0;
    if (bytes && bytes.length) {
      body = _malloc(bytes.length);
      HEAPU8.set(bytes, body);
      length = bytes.length;
    }
    var message = error ? stringToNewUTF8(error) : 0;
    Module._brind_fetch_done(id, status, body, length, message);
    if (message) _free(message);
  }
  Module.brindFetch = function (id, method, url, headers, body, timeoutMs, follow, limit) {
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, timeoutMs);
    transfers[id] = abort;
    var init = { method: method, headers: headers, signal: abort.signal,
                 redirect: follow ? 'follow' : 'manual', credentials: 'omit', cache: 'no-store' };
    if (body) init.body = body;
    function finish(status, bytes, error) {
      clearTimeout(timer);
      if (!transfers[id]) return;  // cancelled
      delete transfers[id];
      done(id, status, bytes, error);
    }
    fetch(url, init).then(function (response) {
      if (response.type === 'opaqueredirect') return finish(0, null, 'a redirect that is not followed');
      var declared = Number(response.headers.get('Content-Length') || 0);
      if (declared > limit) { abort.abort(); return finish(0, null, 'the reply is longer than the limit'); }
      var reader = response.body.getReader(), parts = [], received = 0;
      function read() {
        return reader.read().then(function (chunk) {
          if (chunk.done) {
            var bytes = new Uint8Array(received), at = 0;
            parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
            return finish(response.status, bytes, null);
          }
          received += chunk.value.length;
          if (received > limit) {
            abort.abort();
            return finish(0, null, 'the reply is longer than the limit');
          }
          parts.push(chunk.value);
          return read();
        });
      }
      return read();
    }).catch(function (error) {
      finish(0, null, abort.signal.aborted ? 'timed out' : String(error && error.message || error));
    });
  };
  Module.brindFetchAbort = function (id) {
    var abort = transfers[id];
    delete transfers[id];
    if (abort) abort.abort();
  };

  // ---- The on-screen keyboard
  // A hardware key reaches the game as SDL's own key and text events; an
  // on-screen keyboard often sends no key events, only what it wrote into
  // the input. The input keeps one space before the caret, so that even a
  // deletion in an empty field shows as a change.
  var keyboard = null, typedByKey = false, deletedByKey = false;
  var kept = ' ';
  function resetKeyboard() {
    keyboard.value = kept;
    keyboard.setSelectionRange(kept.length, kept.length);
  }
  function takeTyping() {
    var value = keyboard.value;
    if (value.indexOf(kept) !== 0) {
      if (!deletedByKey) Module.ccall('brind_press_key', null, ['string'], ['backspace']);
    } else if (value.length > kept.length && !typedByKey) {
      Module.ccall('brind_type_text', null, ['string'], [value.slice(kept.length)]);
    }
    resetKeyboard();
  }
  function watchKeyboard() {
    keyboard = document.getElementById('keyboard');
    if (!keyboard) return;
    // A key's input event comes in the same task as its key events.
    function forgetKeys() { typedByKey = deletedByKey = false; }
    keyboard.addEventListener('keypress', function () { typedByKey = true; });
    keyboard.addEventListener('keydown', function (event) {
      deletedByKey = event.key === 'Backspace';
      setTimeout(forgetKeys, 0);
    });
    keyboard.addEventListener('input', function (event) {
      if (!event.isComposing) takeTyping();  // a word still being composed comes at its end
    });
    keyboard.addEventListener('compositionend', takeTyping);
  }
  Module.brindShowKeyboard = function (shown) {
    if (!keyboard) watchKeyboard();
    if (!keyboard) return;
    if (shown) {
      resetKeyboard();
      keyboard.focus({ preventScroll: true });
    } else if (document.activeElement === keyboard) {
      keyboard.blur();
      if (Module.canvas) Module.canvas.focus();
    }
  };

  // ---- The driver and the page's state
  Module.driver = function (command) {
    return Module.ccall('brind_driver', 'string', ['string'], [String(command)]);
  };
  Module.contentToPage = function (x, y) {
    var answer = Module.ccall('brind_content_to_page', 'string', ['number', 'number'], [x, y]);
    return JSON.parse(answer);
  };
  Module.frameTimes = function () {
    return JSON.parse(Module.ccall('brind_frame_times', 'string', [], []));
  };
  Module.toggleFullscreen = function () { Module.ccall('brind_toggle_fullscreen', null, [], []); };
  var ready;
  Module.gameReady = new Promise(function (resolve) { ready = resolve; });
  Module.brindFirstFrame = function () {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark('brind-first-frame');
    ready();
    // What the intro and the menu do not draw comes while the intro plays.
    fetchLater();
  };
  Module.brindShowClosed = function () {
    var closed = document.getElementById('closed');
    if (closed) closed.hidden = false;
    var canvas = document.getElementById('canvas');
    if (canvas) canvas.hidden = true;
  };
})();
