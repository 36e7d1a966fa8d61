// The page's script: it starts each part of the page, then the program in
// the game's worker (which the page's head started). Each part is a module
// of its own:
//   game_link.js  the worker and the page's Module, by the page's protocol
//   layout.js     the picture's size, full screen, the touch controls shown
//   controls.js   the touch controls and the gamepads, for the game
//   keys.js       the keys, for the game, and the legend's names of them
//   sound.js      the sound the worker mixes, and the page's ticks
//   awake.js      the screen kept on while the battle runs
//   arcade.js     play again, the records and settings panels, replays
//   records.js    the player's records in IndexedDB
//   options.js    the player's options that the settings panel takes, made
//                 by the build from the program's table of them
//   board.js      the online board, where the site has one (loaded later)
import { Module, refused, startProgram, takeMessages } from './game_link.js';
import { startLayout } from './layout.js';
import { startControls } from './controls.js';
import { startKeys, startLegend } from './keys.js';
import { startSoundAndTicks } from './sound.js';
import { battleEnds, battleStarts } from './awake.js';
import { startArcade } from './arcade.js';

const canvas = document.getElementById('canvas');
const status = document.getElementById('status');
const start = document.getElementById('start');

// For tests: ?seed=N fixes the generator, ?stop=N stands the game still
// after its Nth presented frame, ?crowd=N starts the battle with N enemies
// and a giant that does not fall. Every other game is recorded as a replay
// in the page's memory, at /torvak.replay (arcade.js).
const query = new URLSearchParams(window.location.search);
function whole(name) {
  const text = query.get(name);
  return text !== null && /^[0-9]+$/.test(text) ? Number(text) : undefined;
}

// "Loading…" counts what has arrived of the program and its data, whose
// sizes tools/build-web writes in here.
const sizes = { wasm: Number('@WASM_BYTES@') || 0, data: Number('@DATA_BYTES@') || 0 };
const arrived = { wasm: 0, data: 0 };
function showProgress() {
  const total = sizes.wasm + sizes.data;
  if (!total || status.hidden) return;
  const part = Math.min(arrived.wasm, sizes.wasm) + Math.min(arrived.data, sizes.data);
  status.textContent = 'Loading… ' + Math.min(99, Math.floor(100 * part / total)) + '%';
}

// Played once, the site plays again without the network. The service worker
// keeps a copy of every file, so it is taken on only once the game and its
// music are here: on a slow network its copies would otherwise share the
// line with the start. A page that never asks for its music still gets it.
let serviceWorkerTaken = false;
function takeServiceWorker() {
  if (serviceWorkerTaken || !('serviceWorker' in navigator)) return;
  serviceWorkerTaken = true;
  navigator.serviceWorker.register('sw.js').catch(function () {});
}
window.addEventListener('load', function () { setTimeout(takeServiceWorker, 30000); });

function hideStartNote() {
  start.hidden = true;
  ['pointerdown', 'keydown'].forEach(function (kind) {
    window.removeEventListener(kind, hideStartNote, true);
  });
}

if (query.get('record') === '1') Module.arguments = ['--record', '/torvak.replay'];
if (whole('crowd') !== undefined) Module.arguments = ['--crowd', String(whole('crowd'))];
Module.torvakSeed = whole('seed');
Module.torvakStopAt = whole('stop');
Module.torvakEnded = battleEnds;
Module.setStatus = function (text) {
  const data = /\((\d+)\/(\d+)\)/.exec(text || '');
  if (data && sizes.data) {
    arrived.data = sizes.data * Number(data[1]) / Math.max(1, Number(data[2]));
    showProgress();
  } else if (text && !sizes.data) {
    status.textContent = text;
  }
};
Module.onRuntimeInitialized = function () {
  status.hidden = true;
  if (!start.dataset.done) start.hidden = false;
  canvas.focus();
  battleStarts();
};
Module.onAbort = function (what) {
  status.hidden = false;
  status.textContent = 'The game stopped: ' + what;
};
takeMessages('arrived', function (message) {
  arrived.wasm = message.arrived;
  showProgress();
});
takeMessages('laterFilesIn', takeServiceWorker);

startLayout();
startSoundAndTicks();
['pointerdown', 'keydown'].forEach(function (kind) {
  window.addEventListener(kind, hideStartNote, true);
});
startLegend();
startControls();
startKeys();
const shell = startArcade({ battleStarts: battleStarts });
// The board's code comes once the first frame is up, never in the start's
// way; it looks for a board at the site's own origin and adds nothing where
// there is none.
takeMessages('firstFrame', function () {
  import('./board.js').then(function (board) { board.startBoard(shell); }, function () {});
});
// A click or key before the game has loaded counts too.
window.addEventListener('pointerdown', function () { start.dataset.done = '1'; }, true);
window.addEventListener('keydown', function () { start.dataset.done = '1'; }, true);

if (refused) Module.onAbort(String(refused && refused.message || refused));
startProgram();
