// The game's worker: the program runs here, off the page's thread, so that
// neither its start nor its frames ever hold the page still. It asks for the
// program as it starts, and draws on the canvas the page hands over (an
// OffscreenCanvas); its own animation frames pace the game. Everything else
// passes as messages, each field and call an entry of the page's protocol
// (page_protocol.js): the program's start, the keys, touches and gamepads,
// the sound the page wants played next, the volumes and files to write come
// from the page; what the program sets for the page, its calls, the sound
// the kit mixed and how much of the program has arrived go to it.
// tools/build-web writes in the files fetched after the start. The lists
// the worker takes from the table come with the start, so that the worker
// asks the network for nothing but the program and its files; what the page
// sends before that waits for them.
'use strict';

// The page's replay of the last game, read back at each game's end.
const recordPath = '/torvak.replay';
const soundRate = 44100;  // the kit's mixer

// The browser's key codes as SDL's scancodes (the USB keyboard usages, which
// the codes are named after): the keys by their place on the keyboard.
const scancodes = (function () {
  const codes = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53,
    Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70, ScrollLock: 71, Pause: 72,
    Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83, NumpadDivide: 84,
    NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98,
    NumpadDecimal: 99, IntlBackslash: 100, ContextMenu: 101, NumpadEqual: 103,
    NumpadComma: 133, IntlRo: 135, KanaMode: 136, IntlYen: 137, Convert: 138, NonConvert: 139,
    Lang1: 144, Lang2: 145, ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227,
    ControlRight: 228, ShiftRight: 229, AltRight: 230, MetaRight: 231
  };
  for (let i = 0; i < 26; ++i) codes['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) {
    codes['Digit' + i] = 29 + i;
    codes['Numpad' + i] = 88 + i;
  }
  codes.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) codes['F' + i] = 57 + i;
  for (let i = 13; i <= 24; ++i) codes['F' + i] = 91 + i;
  return codes;
})();

const laterFiles = (function () {
  try {
    return JSON.parse('@LATER_FILES@');
  } catch (error) {
    return [];
  }
})();

function tell(message, transfer) {
  self.postMessage(message, transfer || []);
}

// The program, asked for as the worker starts, compiled as it streams in and
// counted for the page's "Loading…". The host's type for it does not matter.
const compiled = fetch('torvak.wasm', { credentials: 'same-origin' }).then(function (response) {
  if (!response.ok) throw new Error('torvak.wasm: ' + response.status);
  // Told to the page at most every tenth of a second: each telling is a
  // task of the page's, and a new text to lay out.
  let bytes = 0, toldAt = -Infinity;
  const counted = response.body.pipeThrough(new TransformStream({
    transform: function (chunk, controller) {
      bytes += chunk.length;
      if (performance.now() - toldAt >= 100) {
        toldAt = performance.now();
        tell({ arrived: bytes });
      }
      controller.enqueue(chunk);
    }
  }));
  return WebAssembly.compileStreaming(
    new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }));
});

// The program's script, asked for at once so that it is here by the start.
const programScript = fetch('torvak.js', { credentials: 'same-origin' }).then(function (response) {
  if (!response.ok) throw new Error('torvak.js: ' + response.status);
  return response.blob();
}).then(function (blob) {
  return URL.createObjectURL(blob);
});

// The files that come after the start, fetched one after another once the
// first frame is up, and written where the kit looks for them.
let laterFetched = false;
function fetchLaterFiles() {
  laterFetched = true;
  laterFiles.reduce(function (before, path) {
    return before.then(function () {
      return fetch(path).then(function (response) {
        if (!response.ok) throw new Error(path + ': ' + response.status);
        return response.arrayBuffer();
      }).then(function (bytes) {
        game.FS.writeFile(path, new Uint8Array(bytes));
      }).catch(function () {});
    });
  }, Promise.resolve()).then(function () { tell({ laterFilesIn: true }); });
}

// Where the browser cannot hand the canvas over: a stand-in that posts each
// picture to the page, which puts it on the canvas.
function canvasByMessages() {
  let last = null;
  const context = {
    putImageData: function (image) {
      last = new ImageData(new Uint8ClampedArray(image.data), image.width, image.height);
      const copy = new Uint8ClampedArray(image.data);
      tell({ picture: copy, width: image.width, height: image.height }, [copy.buffer]);
    },
    getImageData: function () { return last; }
  };
  return { getContext: function () { return context; } };
}

// The samples the kit mixes for the page, as the Web Audio's channels. Every
// ask is answered, with no samples while the kit has no sound open.
let running = false;  // the program's functions can be called
function mixSound(frames) {
  if (frames <= 0) return;
  const at = running ? game._torvak_mix_for_page(frames) : 0;
  if (!at) {
    tell({ sound: null, frames: frames, rate: soundRate });
    return;
  }
  const samples = HEAP16.subarray(at >> 1, (at >> 1) + 2 * frames);
  const left = new Float32Array(frames), right = new Float32Array(frames);
  for (let i = 0; i < frames; ++i) {
    left[i] = samples[2 * i] / 32768;
    right[i] = samples[2 * i + 1] / 32768;
  }
  tell({ sound: [left, right], frames: frames, rate: soundRate }, [left.buffer, right.buffer]);
}

function recorded() {
  try {
    return game.FS.readFile(recordPath, { encoding: 'utf8' });
  } catch (error) {
    return null;
  }
}

// The program's Module (emscripten's `var Module` is this object); named
// otherwise here, since a script's own `const Module` would clash with it.
// Its calls to the page are the table's, each told to the page, some with
// more to do here.
const game = self.Module = {
  torvakInput: [],
  torvakFetchLater: function (path) { return laterFiles.indexOf(path) >= 0; },
  print: function (text) { console.log(text); },
  instantiateWasm: function (imports, receive) {
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        receive(instance, module);
      });
    }).catch(function (error) {
      game.onAbort(String(error));
    });
    return {};
  }
};
const alsoOnCall = {
  onRuntimeInitialized: function () { running = true; },
};
const addedToCall = {
  torvakGameOver: function () { return { replay: recorded() }; },
};
function tellCalls(protocol) {
  protocol.callsToPage.forEach(function (name) {
    game[name] = function () {
      if (alsoOnCall[name]) alsoOnCall[name]();
      // What a message can carry: a number or a string.
      const args = Array.from(arguments, function (a) {
        return typeof a === 'string' || typeof a === 'number' ? a : String(a);
      });
      tell(Object.assign({ call: name, args: args }, addedToCall[name] ? addedToCall[name]() : {}));
    };
  });
}

// What the program sets for the page is told at each change, but the frame
// count only to a page that follows it (the tests, the benchmark), since it
// changes at every frame.
function tellFields(protocol) {
  protocol.toldFields.forEach(function (name) {
    let value;
    Object.defineProperty(game, name, {
      configurable: true,
      enumerable: true,
      get: function () { return value; },
      set: function (now) {
        if (now === value) return;
        value = now;
        if (name === 'torvakFrame' && now >= 1 && !laterFetched) {
          tell({ firstFrame: true });
          fetchLaterFiles();
        }
        if (name !== 'torvakFrame' || game.torvakTellFrames) tell({ set: { [name]: now } });
      }
    });
  });
}

// The worker's own animation frames, which the browser gives a worker that
// draws on a canvas handed over, pace the game, and the page has no task at
// each frame; without them, the page's ticks do.
function paceByOwnFrames() {
  requestAnimationFrame(function frame(now) {
    if (game.torvakOnTick) game.torvakOnTick(now);
    requestAnimationFrame(frame);
  });
}

// The messages, taken in their order once the table is in.
function take(protocol, message) {
  const unknown = Object.keys(message).filter(function (key) { return !protocol.toWorker.has(key); });
  if (unknown.length) {
    tell({ call: 'printErr', args: ['game_worker.js: a message of keys the protocol has not: ' +
      unknown.join(', ')] });
  }
  if (message.sound) mixSound(message.sound);
  if (message.tick !== undefined && game.torvakOnTick) game.torvakOnTick(message.tick);
  if (message.set) {
    for (const name in message.set) {
      if (protocol.pageFields.indexOf(name) >= 0) game[name] = message.set[name];
    }
  }
  if (message.keys) {
    message.keys.forEach(function (key) {
      const scancode = scancodes[key[1]];
      if (scancode) game.torvakInput.push([key[0], scancode, key[2] ? 1 : 0]);
    });
  }
  if (message.padPresses) {
    message.padPresses.forEach(function (button) { game.torvakInput.push([3, button, 0]); });
  }
  if (message.call && running && protocol.callsToProgram.indexOf(message.call) >= 0) {
    game[message.call].apply(null, message.args);
  }
  if (message.write) game.FS.writeFile(message.write[0], message.write[1]);
  if (message.readPicture !== undefined) {
    const picture = game.torvakPicture;
    const image = picture ? picture.context.getImageData(0, 0, 640, 240) : null;
    tell({ readPicture: message.readPicture, image: image });
  }
  if (message.start) {
    for (const name of protocol.startFields) {
      if (name in message.start.fields) game[name] = message.start.fields[name];
    }
    game.canvas = message.start.canvas || canvasByMessages();
    if (message.start.canvas && typeof requestAnimationFrame === 'function') {
      paceByOwnFrames();
      tell({ ownFrames: true });
    }
    programScript.then(function (url) {
      importScripts(url);
      URL.revokeObjectURL(url);
    }).catch(function (error) {
      game.onAbort(String(error));
    });
  }
}

let protocol = null;
const held = [];
self.onmessage = function (event) {
  const message = event.data;
  if (!protocol && !message.start) {
    held.push(message);
    return;
  }
  if (!protocol) {
    protocol = message.start.protocol;
    protocol.toWorker = new Set(protocol.toWorker);
    tellCalls(protocol);
    tellFields(protocol);
    held.splice(0).forEach(function (before) { take(protocol, before); });
  }
  take(protocol, message);
};
