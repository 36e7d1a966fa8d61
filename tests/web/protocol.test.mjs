// The page's protocol (dist/web/page_protocol.js) is the one account of what
// passes between the page, the game's worker and the program: every field
// and call that the page's modules, the worker and the kit use is an entry,
// every entry is used, and the kit keeps no JavaScript outside the library
// linked against the table. Read from the files, with no browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const web = path.join(root, 'dist', 'web');
const { protocol } = await import(path.join(web, 'page_protocol.js'));
const read = (file) => fs.readFileSync(file, 'utf8');
// The page's modules and the game's worker; not the table itself, the
// service worker, or the libraries linked into the program.
const pageScripts = fs.readdirSync(web).filter((name) => name.endsWith('.js') &&
  !['page_protocol.js', 'sw.js', 'sdl_needs.js', 'page_library.js'].includes(name));
const kitSources = fs.readdirSync(path.join(root, 'platform')).filter((name) => name.endsWith('.cpp'))
  .map((name) => path.join(root, 'platform', name));
const listed = new Map(protocol.map((entry) => [entry.name, entry]));

test('each entry is named once, with its kind, its two ends, a type and a meaning', () => {
  const sides = ['page', 'worker', 'program', 'tests', 'both'];
  const kinds = ['start field', 'field', 'call', 'message', 'for tests'];
  const seen = new Set();
  for (const entry of protocol) {
    assert.ok(!seen.has(entry.name), `${entry.name} has two entries`);
    seen.add(entry.name);
    assert.ok(kinds.includes(entry.kind), `${entry.name}: kind ${entry.kind}`);
    assert.ok(sides.includes(entry.from) && sides.includes(entry.to) && entry.from !== entry.to ||
      entry.from === 'both', `${entry.name}: from ${entry.from} to ${entry.to}`);
    assert.ok(entry.type && entry.meaning, `${entry.name}: a type and a meaning`);
  }
});

test('every field and call of the Module that the page and the worker use is listed', () => {
  const own = /^(torvak[A-Z]\w*|_torvak\w+)$/;
  for (const name of pageScripts) {
    const text = read(path.join(web, name));
    // The page's Module, and the worker's (named game there).
    const used = [...text.matchAll(/\b(?:Module|game)(?:\.(\w+)|\[['"](\w+)['"]\])/g)]
      .map((m) => m[1] || m[2]).filter((field) => own.test(field));
    for (const field of used) {
      assert.ok(listed.has(field), `${name} uses ${field}, which the protocol does not list`);
    }
  }
});

test('the kit keeps its JavaScript in the library linked against the table', () => {
  for (const file of kitSources) {
    const text = read(file);
    assert.doesNotMatch(text, /\bEM_(JS|ASM\w*)\(/, `${path.basename(file)} has JavaScript of its own`);
    for (const [, name] of text.matchAll(/EMSCRIPTEN_KEEPALIVE[^(]*\b(torvak_\w+)\(/g)) {
      assert.ok(listed.has('_' + name), `${path.basename(file)} exports ${name}, which the ` +
        'protocol does not list');
    }
  }
});

// What emscripten's own code reads or calls on the program's Module.
const emscriptens = ['arguments', 'canvas', 'FS', 'onRuntimeInitialized', 'setStatus', 'onAbort',
  'printErr', 'print', 'instantiateWasm'];

test('every entry is used: the table holds no field that has gone', () => {
  const code = [...pageScripts.map((name) => path.join(web, name)), path.join(web, 'page_library.js'),
    ...kitSources].map(read).join('\n');
  for (const entry of protocol) {
    // The program's exports lose their underscore in C++.
    const name = entry.name.replace(/^_(?=torvak)/, '');
    assert.ok(emscriptens.includes(name) || new RegExp(`\\b${name}\\b`).test(code),
      `${entry.name} is used nowhere`);
  }
});
