// The program's side of the page's protocol: the kit's calls to the page and
// to the game's worker (declared for the kit in platform/page_calls.h),
// linked with --js-library. Every field of the program's Module that they
// use is an entry of page_protocol.js with the program at one end: this file
// reads the table as the program is linked, and the link fails, naming the
// field, on one the table does not list.
(function () {
  // emscripten evaluates a library as it links, in its own Node.js, with
  // its settings as globals: JS_LIBRARIES holds this file's path, and the
  // table lies beside it.
  const here = JS_LIBRARIES.find(function (path) { return /\/page_library\.js$/.test(path); });
  const tablePath = here.replace(/[^/]*$/, 'page_protocol.js');
  const protocol = new Function(read(tablePath).replace(/^export /gm, '') +
    '\nreturn protocol;')();

  const calls = {
    // Sleeps until the next animation frame that is due for a game frame:
    // displays faster than 60 Hz skip frames, and a page that fell far behind
    // (a hidden tab) starts counting afresh.
    waitForGameTick__deps: ['$Asyncify', '$torvakPacing'],
    waitForGameTick: function () {
      Asyncify.handleSleep(function (wakeUp) {
        const period = 1000 / 60;
        Module['torvakOnTick'] = function (now) {
          let due = torvakPacing.nextTick;
          if (due === undefined || now - due > 250) due = now;
          if (now >= due - period / 2) {
            torvakPacing.nextTick = due + period;
            Module['torvakOnTick'] = null;
            wakeUp();
          }
        };
      });
    },
    $torvakPacing: { nextTick: undefined },

    // Hands the worker's event loop control for as long as it needs for what
    // has waited: the page's messages, the network. A message, unlike a
    // timeout, comes back without the nested timeouts' 4 ms.
    handOver__deps: ['$Asyncify'],
    handOver: function () {
      Asyncify.handleSleep(function (wakeUp) {
        const channel = new MessageChannel();
        channel.port1.onmessage = function () {
          channel.port1.close();
          wakeUp();
        };
        channel.port2.postMessage(0);
      });
    },

    // The page's number of the seed or the frame to stop at; -1 if none.
    pageSeed: function () {
      const value = Module['torvakSeed'];
      return typeof value === 'number' && value >= 0 ? value : -1;
    },
    pageStopAt: function () {
      const value = Module['torvakStopAt'];
      return typeof value === 'number' && value >= 0 ? value : -1;
    },

    publishFrame: function (frame, stopped) {
      Module['torvakFrame'] = frame;
      if (stopped) Module['torvakStopped'] = true;
    },
    publishWaiting: function (waiting) {
      Module['torvakWaiting'] = !!waiting;
    },
    publishHeld: function (held) {
      Module['torvakHeld'] = !!held;
    },
    publishNewGame: function () {
      Module['torvakFrame'] = 0;
      Module['torvakStopped'] = false;
      Module['torvakWaiting'] = false;
    },
    touchHeld: function () {
      return Module['torvakTouchHeld'] | 0;
    },
    touchTaps: function () {
      return Module['torvakTaps'] | 0;
    },
    pageAway: function () {
      return Module['torvakAway'] ? 1 : 0;
    },
    // Whether the page asks to end the game on now (the player started
    // another); the ask is answered once.
    pageCloses: function () {
      const close = !!Module['torvakClose'];
      Module['torvakClose'] = false;
      return close ? 1 : 0;
    },
    announceEnd: function () {
      if (typeof Module['torvakEnded'] === 'function') Module['torvakEnded']();
    },
    announceGameOver: function (status) {
      if (typeof Module['torvakGameOver'] === 'function') Module['torvakGameOver'](status);
    },
    // The next start's arguments joined by newlines, written into a buffer of
    // the given size; the length it needs, or -1 while the page asks for none.
    takeNextStart: function (buffer, size) {
      const start = Module['torvakNextStart'];
      if (!Array.isArray(start)) return -1;
      const text = start.join('\n');
      const length = lengthBytesUTF8(text);
      if (length < size) {
        stringToUTF8(text, buffer, size);
        Module['torvakNextStart'] = undefined;
      }
      return length;
    },

    // Puts the picture on the canvas: its RGBA bytes read in place from the
    // program's memory, no copy and no loop in JavaScript. The view is made
    // anew only when the memory has grown.
    putPicture: function (pixels, width, height) {
      let picture = Module['torvakPicture'];
      if (!picture || picture.memory !== HEAPU8.buffer) {
        const context = picture ? picture.context : Module['canvas'].getContext('2d');
        const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
        picture = Module['torvakPicture'] = {
          memory: HEAPU8.buffer,
          image: new ImageData(bytes, width, height),
          context: context
        };
      }
      picture.context.putImageData(picture.image, 0, 0);
    },

    // The next key or gamepad press the page passed on, as [kind, code,
    // repeat] into entry; 0 when there is none.
    takePageInput: function (entry) {
      const queue = Module['torvakInput'];
      if (!queue || !queue.length) return 0;
      const item = queue.shift();
      for (let i = 0; i < 3; ++i) HEAP32[(entry >> 2) + i] = item[i] | 0;
      return 1;
    },
    padHeld: function () {
      return Module['torvakPadHeld'] | 0;
    },
    padAny: function () {
      return Module['torvakPadAny'] ? 1 : 0;
    },

    pageHasSound: function () {
      return Module['torvakSoundOn'] ? 1 : 0;
    },
    pageFetchesLater: function (path) {
      const fetchLater = Module['torvakFetchLater'];
      return typeof fetchLater === 'function' && fetchLater(UTF8ToString(path)) ? 1 : 0;
    },
  };

  const listed = new Map(protocol.map(function (entry) { return [entry.name, entry]; }));
  for (const name of Object.keys(calls)) {
    if (typeof calls[name] !== 'function') continue;
    for (const use of calls[name].toString().matchAll(/Module\['(\w+)'\]/g)) {
      const entry = listed.get(use[1]);
      if (!entry || (entry.from !== 'program' && entry.to !== 'program')) {
        throw new Error('page_library.js: ' + name + " uses Module['" + use[1] + "'], which " +
          "page_protocol.js does not list as the program's");
      }
    }
  }
  mergeInto(LibraryManager.library, calls);
})();
