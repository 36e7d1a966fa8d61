// The page's side of the game's worker, which the page's head started (a
// browser that refused it gets a stand-in, and the reason shows): the page's
// Module stands for the program's. What the program sets for the page
// arrives on it, what the page sets for the program goes to the worker, and
// the calls both ways are messages; every one is an entry of the page's
// protocol (page_protocol.js). The worker keeps a copy of the replay recorded
// in the page, read back at each game's end.
// Module is also window.Module, for the tests and the benchmark.
import { pageFields, startFields, callsToProgram, messageKeys, workerLists } from './page_protocol.js';

export const refused = window.torvakGame instanceof Worker ? null : window.torvakGame;
const worker = refused ? { postMessage: function () {} } : window.torvakGame;

export function post(message, transfer) {
  worker.postMessage(message, transfer || []);
}

const recordPath = '/torvak.replay';
const files = {};
let pictureAsks = 0;
const pictureAnswers = {};

export const Module = window.Module = {
  arguments: [],
  printErr: function (text) { console.error(text); },
  FS: {
    writeFile: function (path, data) { post({ write: [path, data] }); },
    readFile: function (path, options) {
      if (!(path in files)) throw new Error(path + ': no such file');
      const text = files[path];
      return options && options.encoding === 'utf8' ? text : new TextEncoder().encode(text);
    }
  },
  // The picture as the game last drew it: a promise of its ImageData.
  torvakReadPicture: function () {
    const ask = ++pictureAsks;
    post({ readPicture: ask });
    return new Promise(function (resolve) { pictureAnswers[ask] = resolve; });
  }
};
callsToProgram.forEach(function (name) {
  Module[name] = function () {
    post({ call: name, args: Array.from(arguments) });
  };
});
pageFields.forEach(function (name) {
  let value;
  Object.defineProperty(Module, name, {
    enumerable: true,
    get: function () { return value; },
    set: function (now) {
      value = now;
      post({ set: { [name]: now } });
    }
  });
});
worker.onerror = function (event) {
  Module.onAbort(event.message || 'the game could not start');
};

// What the page's modules do with the keys of the worker's messages they
// take (the sound, the loading's progress); the link takes the fields, the
// calls and the pictures itself.
const takers = {};
export function takeMessages(key, take) {
  takers[key] = take;
}

const canvas = document.getElementById('canvas');
let drawn = null;  // where the page puts pictures the worker posts
const toPage = messageKeys('page');
worker.onmessage = function (event) {
  const message = event.data;
  const unknown = Object.keys(message).filter(function (key) { return !toPage.has(key); });
  if (unknown.length) console.error('a message of keys the protocol has not: ' + unknown.join(', '));
  if (message.set) Object.assign(Module, message.set);
  if (message.picture) {
    drawn = drawn || canvas.getContext('2d');
    drawn.putImageData(new ImageData(message.picture, message.width, message.height), 0, 0);
  }
  if (message.readPicture) {
    pictureAnswers[message.readPicture](message.image);
    delete pictureAnswers[message.readPicture];
  }
  for (const key in takers) {
    if (key in message) takers[key](message);
  }
  if (message.call) {
    if ('replay' in message) {
      if (message.replay === null) delete files[recordPath];
      else files[recordPath] = message.replay;
    }
    if (typeof Module[message.call] === 'function') {
      Module[message.call].apply(null, message.args || []);
    }
  }
};

// Starts the program, with the canvas handed over where the browser can
// (else the worker posts each picture) and the start fields as the page's
// modules have set them.
export function startProgram() {
  let offscreen = null;
  try {
    offscreen = canvas.transferControlToOffscreen();
  } catch (error) {
    // No OffscreenCanvas: the worker posts each picture.
  }
  const fields = {};
  for (const name of startFields) fields[name] = Module[name];
  fields.torvakTellFrames = window.torvakCountFrames === true;
  post({ start: { canvas: offscreen, fields: fields, protocol: workerLists() } },
    offscreen ? [offscreen] : []);
}
