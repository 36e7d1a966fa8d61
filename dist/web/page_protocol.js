// Everything that passes between the page, the game's worker
// (game_worker.js) and the program: one entry each, with who sets or calls
// it, who reads or answers it, its type and what it means. The page's
// modules import this table, and the worker gets its lists of it with the
// start (workerLists); the program's side of it (page_library.js, linked
// with --js-library) reads it as the program is linked, and the link fails
// on a field it does not list.
//
// Kinds:
//   start field  a field of the program's Module that the page gives with the
//                start; the page's Module keeps the same value
//   field        a field of the program's Module: one the page sets is
//                passed on at each change, one the program sets is told to
//                the page at each change (and mirrored on the page's Module)
//   call         a function one side calls on the other: the program's
//                exports start with an underscore; the page's are functions
//                of its Module
//   for tests    a field of the page's Module alone, for the tests and the
//                benchmark
//   message      a key of the messages between the page and the worker
//                ('both' for a key each sends the other)
// A field between the worker and the program alone has 'worker' at one end.
//
// A new field is its entry here and the code on each side that reads or
// sets it: the page's mirror, the worker's passing on and the program's
// link all follow the entry.
export const protocol = [
  // The start.
  { name: 'arguments', kind: 'start field', from: 'page', to: 'program', type: 'string[]',
    meaning: "the first start's command line: a recorded game, or a test's --crowd N" },
  { name: 'torvakSeed', kind: 'start field', from: 'page', to: 'program', type: 'number',
    meaning: "the generator's seed (tests); one from the clock when not a number" },
  { name: 'torvakStopAt', kind: 'start field', from: 'page', to: 'program', type: 'number',
    meaning: 'after this many presented frames the game stands still (tests)' },
  { name: 'torvakTellFrames', kind: 'start field', from: 'page', to: 'worker', type: 'boolean',
    meaning: 'the page follows torvakFrame (the tests and the benchmark): it changes at every frame' },

  // What the page sets for the program, passed on at each change.
  { name: 'torvakTouchHeld', kind: 'field', from: 'page', to: 'program', type: 'bits',
    meaning: "the page's touch controls held: bit 0 Z, 1 X, 2 C, 3 V" },
  { name: 'torvakTaps', kind: 'field', from: 'page', to: 'program', type: 'count',
    meaning: "taps on the page's picture and controls so far: a tap answers \"PUSH ANY KEY\"" },
  { name: 'torvakPadHeld', kind: 'field', from: 'page', to: 'program', type: 'bits',
    meaning: "the gamepads' face buttons held, by position: bit 0 south, 1 east, 2 west, 3 north" },
  { name: 'torvakPadAny', kind: 'field', from: 'page', to: 'program', type: 'boolean',
    meaning: 'any gamepad button but the two triggers held' },
  { name: 'torvakAway', kind: 'field', from: 'page', to: 'program', type: 'boolean',
    meaning: 'the page is away (hidden, unfocused, or a panel of its own open): the game holds still' },
  { name: 'torvakClose', kind: 'field', from: 'page', to: 'program', type: 'boolean',
    meaning: "end the game on now, as closing the desktop's window does; the program takes it back to false" },
  { name: 'torvakNextStart', kind: 'field', from: 'page', to: 'program', type: 'string[]',
    meaning: "the next start's command line; the program takes it and sets it back to undefined" },
  { name: 'torvakSoundOn', kind: 'field', from: 'page', to: 'program', type: 'boolean',
    meaning: 'the page has made its audio context, at the first gesture: the kit may mix' },

  // What the program sets for the page, told at each change.
  { name: 'torvakFrame', kind: 'field', from: 'program', to: 'page', type: 'count',
    meaning: 'frames presented so far in this start (told only when torvakTellFrames)' },
  { name: 'torvakStopped', kind: 'field', from: 'program', to: 'page', type: 'boolean',
    meaning: 'the game stands still at torvakStopAt' },
  { name: 'torvakWaiting', kind: 'field', from: 'program', to: 'page', type: 'boolean',
    meaning: 'the game waits for any key (after "PUSH ANY KEY")' },
  { name: 'torvakHeld', kind: 'field', from: 'program', to: 'page', type: 'boolean',
    meaning: 'the game holds still while the page is away' },

  // The program's calls to the page, through the worker.
  { name: 'torvakEnded', kind: 'call', from: 'program', to: 'page', type: '()',
    meaning: 'the game has ended; its last frame stays on the canvas' },
  { name: 'torvakGameOver', kind: 'call', from: 'program', to: 'page', type: '(status)',
    meaning: 'a start has ended with this exit status; the worker adds the replay recorded' },
  { name: 'onRuntimeInitialized', kind: 'call', from: 'program', to: 'page', type: '()',
    meaning: "emscripten's: the program runs, its functions can be called" },
  { name: 'setStatus', kind: 'call', from: 'program', to: 'page', type: '(text)',
    meaning: "emscripten's: how much of the preloaded data has arrived, as \"(N/M)\"" },
  { name: 'onAbort', kind: 'call', from: 'program', to: 'page', type: '(what)',
    meaning: "emscripten's: the program stopped, and why" },
  { name: 'printErr', kind: 'call', from: 'program', to: 'page', type: '(text)',
    meaning: "a line of the program's standard error" },

  // The page's calls to the program, once it runs.
  { name: '_torvak_set_music_volume', kind: 'call', from: 'page', to: 'program', type: '(percent)',
    meaning: "the music's volume, 0 to 100, at any time" },
  { name: '_torvak_set_sound_volume', kind: 'call', from: 'page', to: 'program', type: '(percent)',
    meaning: "the sound effects' volume, 0 to 100, at any time" },

  // Between the worker's script and the program alone.
  { name: 'canvas', kind: 'field', from: 'worker', to: 'program', type: 'OffscreenCanvas',
    meaning: 'what the kit draws on: the canvas the page handed over, or a stand-in that posts each picture' },
  { name: 'torvakInput', kind: 'field', from: 'worker', to: 'program', type: '[kind, code, repeat][]',
    meaning: 'presses and releases not yet taken, in order: kind 1 a key down, 2 a key up (SDL scancodes), 3 a gamepad button down' },
  { name: 'torvakFetchLater', kind: 'call', from: 'program', to: 'worker', type: '(path) -> boolean',
    meaning: 'the page brings this file after the start: the kit loads it later' },
  { name: 'torvakOnTick', kind: 'call', from: 'worker', to: 'program', type: '(now)',
    meaning: "set by the program while it waits for a frame: called with each animation frame's time" },
  { name: 'torvakPicture', kind: 'field', from: 'program', to: 'worker', type: '{ context }',
    meaning: 'the picture the kit drew: its 2D context, read back for the tests' },
  { name: 'print', kind: 'call', from: 'program', to: 'worker', type: '(text)',
    meaning: "a line of the program's standard output, for the worker's console" },
  { name: 'instantiateWasm', kind: 'call', from: 'program', to: 'worker', type: '(imports, receive)',
    meaning: "emscripten's: the worker hands over the program's code, compiled as it streamed in" },
  { name: 'FS', kind: 'field', from: 'program', to: 'worker', type: 'object',
    meaning: "emscripten's file system: the worker writes the files the page brings and reads the replay recorded" },
  { name: '_torvak_mix_for_page', kind: 'call', from: 'worker', to: 'program', type: '(frames) -> address',
    meaning: 'the next samples, 16-bit stereo at 44100 Hz in the program\'s memory; 0 while the kit has no sound open' },

  // The page's own, for the tests and the benchmark.
  { name: 'torvakAudio', kind: 'for tests', from: 'page', to: 'tests', type: '{ context, out }',
    meaning: 'the audio context, once made, and the node every block of sound goes through' },
  { name: 'torvakReadPicture', kind: 'for tests', from: 'page', to: 'tests', type: '() -> Promise<ImageData>',
    meaning: 'the picture as the game last drew it, read back from the worker' },

  // The messages from the page to the worker.
  { name: 'start', kind: 'message', from: 'page', to: 'worker', type: '{ canvas, fields, protocol }',
    meaning: "start the program: the canvas handed over (or null), the start fields and the worker's lists of this table (workerLists)" },
  { name: 'set', kind: 'message', from: 'both', to: 'both', type: '{ name: value }',
    meaning: 'a field the page set; from the worker, a field the program set' },
  { name: 'keys', kind: 'message', from: 'page', to: 'worker', type: '[kind, code, repeat][]',
    meaning: "keys going down (1) or up (2), by the browser's key code" },
  { name: 'padPresses', kind: 'message', from: 'page', to: 'worker', type: 'number[]',
    meaning: 'gamepad buttons pressed since the last frame' },
  { name: 'tick', kind: 'message', from: 'page', to: 'worker', type: 'number',
    meaning: "the page's animation frame's time, where the worker has none of its own" },
  { name: 'sound', kind: 'message', from: 'both', to: 'both', type: 'number | [left, right]',
    meaning: 'to the worker, the sample frames the page wants next; the answer, their two channels (null while silent)' },
  { name: 'call', kind: 'message', from: 'both', to: 'both', type: 'string',
    meaning: "a call of the page's to the program; from the worker, one of the program's to the page" },
  { name: 'args', kind: 'message', from: 'both', to: 'both', type: 'any[]',
    meaning: "a call's arguments" },
  { name: 'write', kind: 'message', from: 'page', to: 'worker', type: '[path, bytes]',
    meaning: "a file written into the program's memory file system (a replay opened)" },
  { name: 'readPicture', kind: 'message', from: 'both', to: 'both', type: 'number',
    meaning: 'an ask for the picture as drawn; answered with the same number and an image' },

  // The messages from the worker to the page.
  { name: 'arrived', kind: 'message', from: 'worker', to: 'page', type: 'number',
    meaning: "bytes of the program's code arrived so far" },
  { name: 'frames', kind: 'message', from: 'worker', to: 'page', type: 'number',
    meaning: 'with sound: how many sample frames were asked for' },
  { name: 'rate', kind: 'message', from: 'worker', to: 'page', type: 'number',
    meaning: "with sound: the samples' rate" },
  { name: 'picture', kind: 'message', from: 'worker', to: 'page', type: 'Uint8ClampedArray',
    meaning: "a frame's RGBA pixels to put on the page's canvas, where it could not be handed over" },
  { name: 'width', kind: 'message', from: 'worker', to: 'page', type: 'number',
    meaning: "with picture: the picture's width" },
  { name: 'height', kind: 'message', from: 'worker', to: 'page', type: 'number',
    meaning: "with picture: the picture's height" },
  { name: 'image', kind: 'message', from: 'worker', to: 'page', type: 'ImageData',
    meaning: 'with readPicture: the picture as drawn, or null' },
  { name: 'replay', kind: 'message', from: 'worker', to: 'page', type: 'string',
    meaning: 'with the call torvakGameOver: the replay recorded in the page, or null' },
  { name: 'firstFrame', kind: 'message', from: 'worker', to: 'page', type: 'boolean',
    meaning: "the first start's first frame is up: the page loads what waits for it (the board)" },
  { name: 'laterFilesIn', kind: 'message', from: 'worker', to: 'page', type: 'boolean',
    meaning: 'every file fetched after the start is in' },
  { name: 'ownFrames', kind: 'message', from: 'worker', to: 'page', type: 'boolean',
    meaning: 'the worker has animation frames of its own: the page sends no ticks' },
];

const names = (test) => protocol.filter(test).map((entry) => entry.name);

// What the page gives with the start.
export const startFields = names((e) => e.kind === 'start field');
// What the page sets for the program: passed on at each change.
export const pageFields = names((e) => e.kind === 'field' && e.from === 'page');
// What the program sets for the page: told at each change.
export const toldFields = names((e) => e.kind === 'field' && e.from === 'program' &&
  e.to === 'page');
// The program's calls to the page, and the page's to the program.
export const callsToPage = names((e) => e.kind === 'call' && e.to === 'page');
export const callsToProgram = names((e) => e.kind === 'call' && e.from === 'page');
// The keys a message to the page, or to the worker, may have.
export const messageKeys = (to) =>
  new Set(names((e) => e.kind === 'message' && (e.to === to || e.to === 'both')));

// What the worker takes of the table, sent with the start.
export function workerLists() {
  return { startFields, pageFields, toldFields, callsToPage, callsToProgram,
           toWorker: Array.from(messageKeys('worker')) };
}
