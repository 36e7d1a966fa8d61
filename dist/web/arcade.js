// The page's shell around the game: play again without a reload, the records
// table after each game and at any time, replays downloaded and opened (file
// picker or drop), the settings panel (sound, and the comforts passed to the
// game's main at each start), and the game held while the page is away.
// Every game the page starts is recorded at /torvak.replay in its memory; a
// game that ends by a key after its epitaph goes into the records. The board
// (board.js), loaded later where the site has one, adds to it through the
// shell startArcade returns.
import { Module } from './game_link.js';
import { playerOptions as options } from './options.js';
import { records } from './records.js';

// Started once the page's own hooks are on its Module: the shell wraps them.
export function startArcade({ battleStarts }) {
  const $ = function (id) { return document.getElementById(id); };
  const stage = $('stage'), canvas = $('canvas');
  const bar = $('arcade-bar'), ended = $('ended'), recordsPanel = $('records-panel'),
        settingsPanel = $('settings-panel'), picker = $('replay-file');
  const recordPath = '/torvak.replay', openedPath = '/opened.torvak-replay';
  const panels = [ended, recordsPanel, settingsPanel];
  // Filled in by the board, once it is loaded (board.js).
  const board = {};

  // ---- Settings, kept in the browser. ----
  // The player's options the page takes (options.js, made from the game's
  // table of them), each under its page name, and the page's own mute.
  const defaults = { mute: false };
  options.forEach(function (option) { defaults[option.page] = option.default; });
  const settings = Object.assign({}, defaults);
  try {
    Object.assign(settings, JSON.parse(localStorage.getItem('torvak-settings') || '{}'));
  } catch (e) { /* unreadable settings: the defaults */ }
  function saveSettings() {
    try {
      localStorage.setItem('torvak-settings', JSON.stringify(settings));
    } catch (e) {
      say(settingsPanel, 'Your browser did not keep the settings; they hold until the page closes.');
    }
  }
  let ready = false;  // the game's functions can be called
  const volume = function (which) { return settings.mute ? 0 : settings[which]; };

  // The comforts as options of a start, only those that differ from the game
  // as designed. The volumes are set live instead (applyVolume).
  function comfortOptions(forReplay) {
    const args = [];
    options.forEach(function (option) {
      const value = settings[option.page];
      if (option.kind === 'switch' && value) args.push('--' + option.name);
      // A replay plays the attacks it recorded, whatever the keys.
      if (option.kind === 'keys' && !forReplay && value !== option.default) {
        args.push('--' + option.name, value);
      }
    });
    return args;
  }
  function applyVolume() {
    if (!ready) return;  // applied once the game runs
    Module._torvak_set_music_volume(volume('music'));
    Module._torvak_set_sound_volume(volume('sound'));
  }

  // ---- Starts. ----
  // What runs: 'game' (recorded), 'replay', 'other' (a test's) or 'none'
  // (between starts); and what the player started while another ran.
  let running = Module.arguments.length === 0 || Module.arguments[0] === '--record' ? 'game' : 'other';
  let pending = null;
  let openedName = '', openedText = '';
  let said = [];  // what the game wrote to its error output since the start
  if (running === 'game') Module.arguments = ['--record', recordPath].concat(comfortOptions(false));
  Module.printErr = function (text) {
    said.push(text);
    // A replay's own verdict is the page's to show, not a fault of the page.
    (running === 'replay' ? console.warn : console.error)(text);
  };

  // The game on now, if any, is closed first, as the desktop's window would be.
  function start(kind, args) {
    Module.torvakNextStart = args;
    if (running === 'none') {
      began(kind);
    } else {
      pending = kind;
      Module.torvakClose = true;
    }
    hideAll();
    canvas.focus();
  }
  function began(kind) {
    said = [];
    running = kind;
    battleStarts();
    updateAway();
  }
  function playAgain() {
    start('game', ['--record', recordPath].concat(comfortOptions(false)));
  }
  function watch(text, name) {
    Module.FS.writeFile(openedPath, text);
    openedName = name;
    openedText = text;
    start('replay', ['--replay', openedPath].concat(comfortOptions(true)));
  }

  // The game's messages, with the page's memory path put as the player knows
  // it, and "FILE:N:" as "FILE, line N:".
  function gameSaid() {
    return said.map(function (line) {
      const text = line.replace(/^torvak: /, '');
      const at = text.indexOf(openedPath);
      if (at < 0) return text;
      const rest = text.slice(at + openedPath.length).replace(/^:(\d+): /, ', line $1: ');
      return text.slice(0, at) + openedName + rest;
    }).join('\n');
  }

  Module.torvakGameOver = function (status) {
    const kind = running;
    if (pending) {  // closed for what the player started meanwhile
      began(pending);
      pending = null;
      return;
    }
    running = 'none';
    updateAway();
    if (kind === 'game') {
      let text = '';
      try {
        text = Module.FS.readFile(recordPath, { encoding: 'utf8' });
      } catch (e) { /* nothing recorded */ }
      if (status !== 0 || !/^ended by key$/m.test(text)) {
        showEnded(null, status !== 0 ? 'The game could not start: ' + gameSaid() : '');
        return;
      }
      records.add(text).then(function (game) {
        showEnded(game, '');
      }, function (error) {
        const game = records.fromReplay(text, new Date());
        showEnded(game, 'Your browser refused to store this game (' + describe(error) +
          '); your earlier records are kept. Its replay can still be downloaded below.', true);
      });
    } else if (kind === 'replay') {
      showEnded(null, status === 0
        ? 'The replay ' + openedName + ' played as it was recorded.'
        : 'The replay ' + openedName + ' did not play: ' + gameSaid(), false, true);
    } else {
      showEnded(null, '');
    }
  };

  function describe(error) {
    if (!error) return 'no reason given';
    if (error.name === 'QuotaExceededError') return 'it is full';
    return error.message || String(error);
  }

  // ---- Panels. ----
  function say(panel, text, isError) {
    const box = panel.querySelector('.message');
    box.textContent = text;
    box.hidden = !text;
    box.classList.toggle('error', !!isError);
  }
  function hideAll() {
    panels.forEach(function (p) { p.hidden = true; });
    updateAway();
  }
  function show(panel, focus) {
    panels.forEach(function (p) { p.hidden = p !== panel; });
    updateAway();
    const first = focus || panel.querySelector('button, input, select');
    if (first) first.focus();
  }
  const panelOpen = function () { return panels.some(function (p) { return !p.hidden; }); };
  function closePanel() {
    if (running === 'none') return;  // between games the end panel stays
    hideAll();
    canvas.focus();
  }

  // The table of records into a <tbody>; the given game marked.
  function fillTable(body, list, marked) {
    body.textContent = '';
    const rows = list.best.slice();
    if (list.last && !rows.some(function (g) { return g.id === list.last.id; })) rows.push(list.last);
    rows.forEach(function (game, i) {
      const row = body.insertRow();
      if (marked && game.id === marked.id) row.className = 'this-game';
      const rank = i < list.best.length ? String(i + 1) : 'last';
      const date = new Date(game.date);
      [rank, date.toLocaleDateString() + ' ' + date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' }),
       game.days + ' days, ' + game.days + ' nights', String(game.kills), String(game.frames)]
        .forEach(function (text) { row.insertCell().textContent = text; });
      const actions = row.insertCell();
      actions.appendChild(button('Download', function () { download(game); }, 'download'));
      actions.appendChild(button('Watch', function () {
        watch(game.replay, records.fileName(game));
      }, 'watch'));
      if (board.recordRow) board.recordRow(actions, game);
    });
    if (!rows.length) body.insertRow().insertCell().textContent = 'No game yet.';
  }
  function button(text, action, kind) {
    const b = document.createElement('button');
    b.textContent = text;
    b.dataset.action = kind;
    b.addEventListener('click', action);
    return b;
  }
  function download(game) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([game.replay], { type: 'application/x-torvak-replay' }));
    link.download = records.fileName(game);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  // Reads the records into a panel's table, saying what went wrong.
  function showTable(panel, marked) {
    return records.list().then(function (list) {
      fillTable(panel.querySelector('tbody'), list, marked);
      // The end of a game says only what it found; the Records panel, all.
      const aside = panel === ended ? list.newlyAside : list.aside;
      return aside ? aside + ' stored record' + (aside > 1 ? 's' : '') + ' could not be read and ' +
        (aside > 1 ? 'were' : 'was') + ' set aside, not deleted.' : '';
    }, function (error) {
      const body = panel.querySelector('tbody');
      body.textContent = '';
      if (marked) fillTable(body, { best: [], last: marked }, marked);
      return 'The records cannot be read here: ' + describe(error) + '.';
    });
  }

  // After a start has ended: how it went, the records, and play again.
  function showEnded(game, message, refused, isReplayVerdict) {
    ended.dataset.state = '';
    // A replay opened may go to the board whatever the page found: the
    // board gives its own reason for one it refuses.
    if (board.ended) board.ended(game ? game.replay : isReplayVerdict ? openedText : null);
    const summary = ended.querySelector('.summary');
    summary.textContent = game ? 'The giant fought ' + game.days + ' days and ' + game.days +
      ' nights and defeated ' + game.kills + ' enemies.' : '';
    show(ended, $('play-again'));
    say(ended, message, refused || (isReplayVerdict && message.indexOf('did not') >= 0) ||
        /could not/.test(message));
    if (refused) {
      fillTable(ended.querySelector('tbody'), { best: [], last: game }, game);
      ended.dataset.state = 'refused';
      return;
    }
    showTable(ended, game).then(function (problem) {
      if (problem) say(ended, [message, problem].filter(Boolean).join(' '), true);
      ended.dataset.state = 'shown';
    });
  }

  function showRecords() {
    show(recordsPanel, $('records-close'));
    say(recordsPanel, '');
    recordsPanel.dataset.state = 'loading';
    showTable(recordsPanel, null).then(function (problem) {
      say(recordsPanel, problem, !!problem);
      recordsPanel.dataset.state = 'shown';
    });
  }

  // ---- Replays in: the file picker and a file dropped on the page. ----
  function openFile(file) {
    if (!file) return;
    file.text().then(function (text) { watch(text, file.name); }, function () {
      say(recordsPanel, 'The file ' + file.name + ' cannot be read.', true);
    });
  }
  picker.addEventListener('change', function () {
    openFile(picker.files[0]);
    picker.value = '';
  });
  document.addEventListener('dragover', function (event) { event.preventDefault(); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });

  // ---- The settings panel. ----
  // The volumes' sliders are the page's, named as their options; each switch
  // gets a box of its own, above the keys, in the table's order.
  const inputs = { mute: $('mute') };
  const keysLine = settingsPanel.querySelector('[data-attack]').parentNode;
  options.forEach(function (option) {
    if (option.kind === 'percent') inputs[option.page] = $(option.name);
    if (option.kind !== 'switch') return;
    const label = document.createElement('label'), box = document.createElement('input');
    box.type = 'checkbox';
    box.id = option.name;
    label.append(box, ' ' + option.label);
    settingsPanel.insertBefore(label, keysLine);
    inputs[option.page] = box;
  });
  function showSettings() {
    for (const name in inputs) {
      if (inputs[name].type === 'checkbox') inputs[name].checked = !!settings[name];
      else inputs[name].value = settings[name];
    }
    showKeys();
    show(settingsPanel);
    say(settingsPanel, '');
  }
  for (const name in inputs) {
    inputs[name].addEventListener('input', function () {
      const input = inputs[name];
      settings[name] = input.type === 'checkbox' ? input.checked : Number(input.value);
      saveSettings();
      applyVolume();
    });
  }
  // Other keys: a button per attack, which takes the next key pressed.
  const keyButtons = Array.from(document.querySelectorAll('[data-attack]'));
  let choosing = null;
  function keyLabel(code) { return code.replace(/^Key|^Digit/, ''); }
  function showKeys() {
    const keys = settings.keys.split(',');
    keyButtons.forEach(function (b, i) {
      b.textContent = b === choosing ? 'press a key…' : keyLabel(keys[i]);
    });
  }
  keyButtons.forEach(function (b) {
    b.addEventListener('click', function () {
      choosing = choosing === b ? null : b;
      showKeys();
    });
  });
  $('keys-default').addEventListener('click', function () {
    settings.keys = defaults.keys;
    choosing = null;
    saveSettings();
    showKeys();
  });
  function chooseKey(event) {
    if (['Escape', 'Tab', 'Enter', 'Space', 'F11'].indexOf(event.code) >= 0 || event.altKey) {
      choosing = null;
    } else {
      const keys = settings.keys.split(',');
      const at = keyButtons.indexOf(choosing);
      const other = keys.indexOf(event.code);
      if (other >= 0) keys[other] = keys[at];  // a key does one attack: the two swap
      keys[at] = event.code;
      settings.keys = keys.join(',');
      saveSettings();
      choosing = null;
    }
    showKeys();
  }

  // ---- Buttons. ----
  $('records-button').addEventListener('click', showRecords);
  $('settings-button').addEventListener('click', showSettings);
  $('play-again').addEventListener('click', playAgain);
  $('records-close').addEventListener('click', function () {
    if (running === 'none') show(ended, $('play-again'));
    else closePanel();
  });
  $('settings-close').addEventListener('click', function () {
    if (running === 'none') show(ended, $('play-again'));
    else closePanel();
  });
  $('open-replay').addEventListener('click', function () { picker.click(); });

  // ---- The keyboard, while a panel is open: the game never sees it. ----
  function focusable(panel) {
    return Array.from(panel.querySelectorAll('button, input, select')).filter(function (e) {
      return e.getClientRects().length > 0 && e.type !== 'file';
    });
  }
  function moveFocus(step) {
    const panel = panels.find(function (p) { return !p.hidden; });
    const list = focusable(panel);
    const at = list.indexOf(document.activeElement);
    const next = list[(at + step + list.length) % list.length];
    if (next) next.focus();
  }
  const downInPanel = new Set();  // keys that went down while a panel was open
  window.addEventListener('keydown', function (event) {
    if (!panelOpen()) {
      downInPanel.clear();
      // Escape opens the settings at any time; the designed game has no use for it.
      if (event.code === 'Escape') {
        event.stopPropagation();
        event.preventDefault();
        showSettings();
      }
      return;
    }
    event.stopPropagation();
    // A key held from the game (the one that ended it) presses nothing here.
    if (event.repeat && !downInPanel.has(event.code)) {
      event.preventDefault();
      return;
    }
    downInPanel.add(event.code);
    if (choosing) {
      event.preventDefault();
      chooseKey(event);
    } else if (event.code === 'Escape') {
      event.preventDefault();
      closePanel();
    } else if (event.code === 'ArrowDown' || event.code === 'ArrowUp') {
      if (document.activeElement && document.activeElement.type === 'range') return;
      event.preventDefault();
      moveFocus(event.code === 'ArrowDown' ? 1 : -1);
    }
  }, true);
  // The page cancels every keypress it sees, and Enter presses a button on its
  // keypress.
  window.addEventListener('keypress', function (event) {
    if (panelOpen()) event.stopPropagation();
  }, true);
  window.addEventListener('keyup', function (event) {
    if (!panelOpen()) return;
    event.stopPropagation();
    // Space presses a button as it comes up: only if it went down here.
    if (!downInPanel.delete(event.code)) event.preventDefault();
  }, true);

  // ---- A gamepad, while a panel is open: up and down move, left and right
  // change a slider, south presses, east closes. Start opens the settings. ----
  // Only while a gamepad is connected, as the page's own watch of them.
  const padWas = {};
  let padFrame = 0;
  window.addEventListener('gamepadconnected', function () {
    if (!padFrame) padFrame = requestAnimationFrame(watchPads);
  });
  function watchPads() {
    const pads = Array.from(navigator.getGamepads()).filter(Boolean);
    for (const pad of pads) {
      if (pad.mapping !== 'standard') continue;
      const was = padWas[pad.index] || [];
      const now = pad.buttons.map(function (b) { return b.pressed; });
      const pressed = function (i) { return now[i] && !was[i]; };
      if (panelOpen()) {
        const active = document.activeElement;
        if (pressed(12)) moveFocus(-1);
        if (pressed(13)) moveFocus(1);
        if ((pressed(14) || pressed(15)) && active && active.type === 'range') {
          active.value = Number(active.value) + (pressed(15) ? 10 : -10);
          active.dispatchEvent(new Event('input'));
        }
        if (pressed(0) && active && active.click && panels.some(function (p) { return p.contains(active); })) {
          active.click();
        }
        if (pressed(1)) closePanel();
      } else if (pressed(9)) {
        showSettings();
      }
      padWas[pad.index] = now;
    }
    padFrame = pads.length ? requestAnimationFrame(watchPads) : 0;
  }

  // ---- Held while away: hidden, the window unfocused, or a panel open. ----
  let blurred = false;
  function updateAway() {
    Module.torvakAway = document.visibilityState === 'hidden' || blurred || panelOpen();
    bar.classList.toggle('quiet', running !== 'none' && !panelOpen());
  }
  window.addEventListener('blur', function () { blurred = true; updateAway(); });
  window.addEventListener('focus', function () { blurred = false; updateAway(); });
  document.addEventListener('visibilitychange', updateAway);

  const initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (initialised) initialised();
    ready = true;
    applyVolume();
    updateAway();
  };
  updateAway();

  // What the board adds: its panel among the others, a row's and the end's
  // sending (board.recordRow, board.ended), and its own starts.
  return {
    board: board,
    addPanel: function (panel) { panels.push(panel); },
    show: show,
    back: function () {
      if (running === 'none') show(ended, $('play-again'));
      else closePanel();
    },
    watch: watch,
    playWith: function (options) {
      start('game', ['--record', recordPath].concat(options, comfortOptions(false)));
    },
    refreshRecords: function () {
      if (!recordsPanel.hidden) showTable(recordsPanel, null);
    },
  };
}
