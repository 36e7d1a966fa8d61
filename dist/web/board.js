// The online board, where the site has one at its own origin (torvak-board
// --site): a game sent after its epitaph, or any record or opened replay
// later; the player's name and key; today's game. Loaded once the first
// frame is up (page.js). A site without a board gets nothing of it: no
// button, no panel, no stored key.
//
// A game to send is stored in IndexedDB (the database torvak-board) before
// anything goes out, and stays there through each step: sending, waiting
// (offline, or told to wait), checking (the board plays it again), then
// accepted or refused. A page that closes meanwhile takes up where it was
// at its next load. The player's key is kept in the page's storage alone: it
// goes out only in the Authorization header, and shows only when the player
// asks for it to copy it.
const api = '/api/v1';
const seenKey = 'torvak-board-seen', playerKey = 'torvak-player', dailyKey = 'torvak-daily';

const $ = function (id) { return document.getElementById(id); };
function element(tag, props, children) {
  const e = document.createElement(tag);
  Object.assign(e, props || {});
  (children || []).forEach(function (c) { e.append(c); });
  return e;
}

// ---- The player: a key made once, and a name. ----
function readPlayer() {
  try {
    const player = JSON.parse(localStorage.getItem(playerKey) || '{}');
    return { key: typeof player.key === 'string' && validKey(player.key) ? player.key : '',
             name: typeof player.name === 'string' ? player.name : '',
             tag: typeof player.tag === 'string' ? player.tag : '' };
  } catch (e) {
    return { key: '', name: '', tag: '' };
  }
}
const player = readPlayer();
function savePlayer() {
  try {
    localStorage.setItem(playerKey, JSON.stringify(player));
  } catch (e) { /* kept until the page closes */ }
}
function validKey(text) { return /^[A-Za-z0-9_-]{43}$/.test(text); }
function newKey() {
  const bytes = new Uint8Array(32);
  crypto.getRandomValues(bytes);
  return btoa(String.fromCharCode.apply(null, bytes)).replace(/\+/g, '-').replace(/\//g, '_')
    .replace(/=+$/, '');
}
function keyOfPlayer() {
  if (!player.key) {
    player.key = newKey();
    savePlayer();
  }
  return player.key;
}
// The board's rule for a name: 1 to 24 characters once trimmed, no control
// characters.
function nameProblem(name) {
  const trimmed = name.trim();
  if (!trimmed) return 'A name is needed.';
  if (Array.from(trimmed).length > 24) return 'A name is at most 24 characters.';
  if (/[\u0000-\u001f\u007f-\u009f]/.test(trimmed)) return 'A name cannot hold control characters.';
  return '';
}

// ---- The games to send, kept in IndexedDB under their replay's hash. ----
let opening = null;
function openSends() {
  if (!opening) {
    opening = new Promise(function (resolve, reject) {
      const request = indexedDB.open('torvak-board', 1);
      request.onupgradeneeded = function () {
        if (!request.result.objectStoreNames.contains('sends')) {
          request.result.createObjectStore('sends', { keyPath: 'hash' });
        }
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
    opening.catch(function () { opening = null; });
  }
  return opening;
}
function stored(mode, act) {
  return openSends().then(function (db) {
    return new Promise(function (resolve, reject) {
      const t = db.transaction('sends', mode);
      const request = act(t.objectStore('sends'));
      t.oncomplete = function () { resolve(request.result); };
      t.onerror = function () { reject(t.error); };
      t.onabort = function () { reject(t.error || new Error('the write was refused')); };
    });
  });
}
const getSend = function (hash) { return stored('readonly', function (s) { return s.get(hash); }); };
const putSend = function (send) { return stored('readwrite', function (s) { return s.put(send); }); };
const allSends = function () { return stored('readonly', function (s) { return s.getAll(); }); };

function hashOf(text) {
  return crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)).then(function (digest) {
    return Array.from(new Uint8Array(digest), function (b) { return b.toString(16).padStart(2, '0'); })
      .join('');
  });
}

// ---- What a send's state says, for a person. ----
function stateText(send) {
  if (!send) return '';
  switch (send.state) {
    case 'sending': return 'Sending to the board…';
    case 'waiting': return 'Waiting to send: ' + send.why;
    case 'checking': return 'Sent; the board is playing it again to check it…';
    case 'accepted': return 'Accepted: ' + send.place + '.';
    case 'refused': return 'Refused by the board: ' + send.why;
    default: return '';
  }
}

// Every shown line of a send's state, by hash; the lines of tables since
// refilled drop out.
const views = [];
function showState(hash, send) {
  for (let i = views.length - 1; i >= 0; i--) {
    const view = views[i];
    if (!view.line.isConnected) {
      views.splice(i, 1);
      continue;
    }
    if (view.hash !== hash) continue;
    view.line.textContent = stateText(send);
    view.line.dataset.state = send ? send.state : '';
    view.line.classList.toggle('error', !!send && send.state === 'refused');
    if (view.button) view.button.hidden = !!send && send.state !== 'refused';
  }
}

// ---- Sending. ----
const busy = new Set();
// The key each game went with in this page's life (in memory alone): the
// tag of its run is then this player's.
const postedWith = new Map();
const waits = new Map();  // hash: the timer of a wait the board asked for
let shell = null;

function retryAfter(response) {
  const seconds = Number(response.headers.get('Retry-After'));
  return Number.isFinite(seconds) && seconds > 0 ? Math.min(seconds, 3600) : 10;
}
function errorOf(response) {
  return response.json().then(function (body) {
    return body && typeof body.error === 'string' ? body.error : 'status ' + response.status;
  }, function () { return 'status ' + response.status; });
}

async function update(send, changes) {
  Object.assign(send, changes);
  try {
    await putSend(send);
  } catch (e) { /* shown all the same; the stored copy keeps its last step */ }
  showState(send.hash, send);
  if (send.state === 'accepted' && shell && shell.boardChanged) shell.boardChanged(send);
}

function later(send, seconds) {
  clearTimeout(waits.get(send.hash));
  waits.set(send.hash, setTimeout(function () {
    waits.delete(send.hash);
    go(send);
  }, seconds * 1000));
}

// Takes a stored send one step on, and on to its end where it can.
async function go(send) {
  if (busy.has(send.hash) || send.state === 'accepted' || send.state === 'refused') return;
  busy.add(send.hash);
  try {
    if (!send.run) await post(send);
    if (send.run) await check(send);
  } finally {
    busy.delete(send.hash);
  }
}

async function post(send) {
  if (!navigator.onLine) {
    await update(send, { state: 'waiting', why: 'this device is offline. The game is kept here ' +
      'and goes by itself once the page is online.' });
    return;
  }
  await update(send, { state: 'sending' });
  postedWith.set(send.hash, keyOfPlayer());
  let response;
  try {
    response = await fetch(api + '/runs', {
      method: 'POST', cache: 'no-store',
      headers: { 'Authorization': 'Bearer ' + keyOfPlayer(), 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: player.name.trim(), replay: send.replay }),
    });
  } catch (e) {
    await update(send, { state: 'waiting', why: 'the board cannot be reached. The game is kept ' +
      'here and goes by itself once the board answers.' });
    later(send, 30);
    return;
  }
  if (response.status === 200 || response.status === 202) {
    const body = await response.json().catch(function () { return {}; });
    if (typeof body.run === 'string' && /^[A-Za-z0-9_-]{1,64}$/.test(body.run)) {
      await update(send, { state: 'checking', run: body.run });
      return;
    }
    await update(send, { state: 'waiting', why: 'the board gave an answer the page cannot read; ' +
      'it is sent again in a minute.' });
    later(send, 60);
  } else if (response.status === 429) {
    const wait = retryAfter(response);
    await update(send, { state: 'waiting', why: 'too many games were sent from here in the last ' +
      'minute. It is sent again by itself in ' + wait + ' s.' });
    later(send, wait);
  } else if (response.status === 503) {
    const wait = retryAfter(response);
    await update(send, { state: 'waiting', why: 'the board has too many games to check just now. ' +
      'It is sent again by itself in ' + wait + ' s.' });
    later(send, wait);
  } else if (response.status >= 500) {
    await update(send, { state: 'waiting', why: 'the board had a fault (' + await errorOf(response) +
      '). It is sent again by itself in a minute.' });
    later(send, 60);
  } else {
    await update(send, { state: 'refused', why: await errorOf(response) });
  }
}

// Asks after a sent run until the board has played it again.
async function check(send) {
  for (let asked = 0; ; asked++) {
    let run = null;
    try {
      const response = await fetch(api + '/runs/' + send.run, { cache: 'no-store' });
      if (response.ok) run = await response.json();
    } catch (e) { /* asked again below */ }
    if (run && typeof run.tag === 'string' && postedWith.get(send.hash) === player.key &&
        player.tag !== run.tag) {
      player.tag = run.tag;
      savePlayer();
    }
    if (run && run.status === 'accepted') {
      await update(send, { state: 'accepted', daily: run.daily || null,
                           place: await placeOf(send.run, run.tag, run.daily) });
      return;
    }
    if (run && run.status === 'rejected') {
      await update(send, { state: 'refused', why: String(run.reason || 'no reason given') });
      return;
    }
    if (asked === 0 && send.state !== 'checking') await update(send, { state: 'checking' });
    await new Promise(function (resolve) { setTimeout(resolve, asked < 60 ? 1000 : 10000); });
  }
}

// "#N today, #M of all" for an accepted run, from the boards' first hundred;
// a board shows a player's best game, which may be an earlier one.
async function placeOf(run, tag, daily) {
  async function rank(board) {
    try {
      const response = await fetch(api + '/boards/' + board + '?limit=100', { cache: 'no-store' });
      const entries = (await response.json()).entries;
      const found = entries.find(function (e) { return e.run === run; });
      if (found) return '#' + found.rank;
      const best = entries.find(function (e) { return e.tag === tag; });
      return best ? '#' + best.rank + " (the player's better game)" : 'below the first 100';
    } catch (e) {
      return 'rank not known';
    }
  }
  const all = await rank('all') + ' of all';
  return daily ? await rank('daily/' + daily) + ' today, ' + all : all;
}

// A game to send: kept first, then on its way. A game sent before goes on
// from its step, or is shown as it ended.
async function send(replay) {
  const hash = await hashOf(replay);
  let kept = null;
  try {
    kept = await getSend(hash);
  } catch (e) { /* sent all the same */ }
  if (kept && kept.state !== 'refused') {
    showState(hash, kept);
    go(kept);
    return;
  }
  const fresh = { hash: hash, replay: replay, state: 'waiting', why: 'about to go.', run: '' };
  try {
    await putSend(fresh);
  } catch (e) {
    fresh.why = 'your browser did not keep it (' + (e && e.message || e) + '); it goes while the page is open.';
  }
  go(fresh);
}

function resumeAll() {
  allSends().then(function (list) {
    list.forEach(function (s) { if (s.state !== 'accepted' && s.state !== 'refused') go(s); });
  }, function () {});
}

// ---- The page's parts. ----
// A line of a game's state and its Send button, asking the name first if
// none is kept.
function sendControls(replay, container, label) {
  const line = element('span', { className: 'board-state message' });
  const button = element('button', { textContent: label });
  button.dataset.action = 'board-send';
  // A form, so that Enter sends: the panels keep the keydown from the page.
  const form = element('form', { className: 'board-name', hidden: true });
  const nameInput = element('input', { type: 'text', maxLength: 24, autocomplete: 'nickname' });
  nameInput.setAttribute('aria-label', 'Your name on the board');
  const confirm = element('button', { type: 'submit', textContent: 'Send' });
  confirm.dataset.action = 'board-name-send';
  form.append(element('label', { textContent: 'Your name on the board ' }, [nameInput]), confirm);
  const view = { hash: '', line: line, button: button };
  hashOf(replay).then(function (hash) {
    view.hash = hash;
    views.push(view);
    return getSend(hash);
  }).then(function (kept) { if (kept) showState(view.hash, kept); }, function () {});
  function sendNow() {
    button.hidden = true;
    form.hidden = true;
    send(replay);
  }
  button.addEventListener('click', function () {
    if (player.name.trim()) {
      sendNow();
      return;
    }
    form.hidden = false;
    button.hidden = true;
    nameInput.focus();
  });
  function takeName() {
    const problem = nameProblem(nameInput.value);
    if (problem) {
      line.textContent = problem;
      line.classList.add('error');
      return;
    }
    player.name = nameInput.value.trim();
    savePlayer();
    sendNow();
  }
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    takeName();
  });
  container.append(button, form, line);
}

// The settings' part of the board: the name, and the player's code.
function settingsPart() {
  const panel = $('settings-panel');
  const part = element('div', { id: 'board-settings' });
  const nameInput = element('input', { type: 'text', id: 'board-name', maxLength: 24,
                                       autocomplete: 'nickname', value: player.name });
  const said = element('p', { className: 'message' });
  said.hidden = true;
  function say(text, isError) {
    said.textContent = text;
    said.hidden = !text;
    said.classList.toggle('error', !!isError);
  }
  nameInput.addEventListener('change', function () {
    const problem = nameProblem(nameInput.value);
    if (problem) {
      say(problem, true);
      return;
    }
    player.name = nameInput.value.trim();
    savePlayer();
    say('Your name on the board is now ' + player.name + ', from the next game sent.');
  });
  // The code shows only here, once asked for, and goes when the panel closes.
  const codeBox = element('input', { type: 'text', id: 'player-code', readOnly: true, hidden: true });
  codeBox.setAttribute('aria-label', 'Your player code');
  const copy = element('button', { id: 'player-code-copy', textContent: 'Your player code' });
  copy.addEventListener('click', function () {
    codeBox.value = keyOfPlayer();
    codeBox.hidden = false;
    codeBox.select();
    const copied = navigator.clipboard && navigator.clipboard.writeText
      ? navigator.clipboard.writeText(codeBox.value) : Promise.reject(new Error('no clipboard'));
    copied.then(function () {
      say('Copied. Enter it under "Use a code" on another device to be the same player there; ' +
        'keep it to yourself.');
    }, function () {
      say('Copy the code shown to another device, under "Use a code"; keep it to yourself.');
    });
  });
  const useBox = element('input', { type: 'text', id: 'player-code-use', autocomplete: 'off' });
  useBox.setAttribute('aria-label', 'A player code from another device');
  const use = element('button', { id: 'player-code-take', textContent: 'Use a code' });
  use.addEventListener('click', function () {
    const code = useBox.value.trim();
    useBox.value = '';
    if (!validKey(code)) {
      say('That is not a player code: one is 43 letters, digits, - and _.', true);
      return;
    }
    player.key = code;
    player.tag = '';
    savePlayer();
    say('This device now sends as the player of that code.');
  });
  let afreshAsked = false;
  const afresh = element('button', { id: 'player-afresh', textContent: 'Start afresh' });
  afresh.addEventListener('click', function () {
    if (!afreshAsked) {
      afreshAsked = true;
      say('Press "Start afresh" again to become a new player on the board; your entries stay ' +
        'there under the old code, which is forgotten here unless you copied it.');
      return;
    }
    afreshAsked = false;
    player.key = newKey();
    player.tag = '';
    savePlayer();
    codeBox.hidden = true;
    codeBox.value = '';
    say('You are a new player on the board from the next game sent.');
  });
  new MutationObserver(function () {
    if (panel.hidden) {
      codeBox.hidden = true;
      codeBox.value = '';
      afreshAsked = false;
      say('');
    } else if (document.activeElement !== nameInput) {
      nameInput.value = player.name;
    }
  }).observe(panel, { attributes: true, attributeFilter: ['hidden'] });
  part.append(element('label', { textContent: 'Your name on the board ' }, [nameInput]),
    element('div', { className: 'buttons' }, [copy, codeBox]),
    element('div', { className: 'buttons' }, [useBox, use, afresh]), said);
  panel.insertBefore(part, panel.querySelector('.buttons:last-of-type'));
}

// ---- Today's game: one seed for every player, from the board. ----
function dailySeeds() {
  try {
    const seeds = JSON.parse(localStorage.getItem(dailyKey) || '{}');
    return seeds && typeof seeds === 'object' ? seeds : {};
  } catch (e) {
    return {};
  }
}
// The days whose seeds this page has had, by seed: its records are marked.
function dayOfSeed(seed) {
  const seeds = dailySeeds();
  return Object.keys(seeds).find(function (day) { return seeds[day] === seed; }) || '';
}
async function todaysSeed() {
  const response = await fetch(api + '/daily', { cache: 'no-store' });
  if (!response.ok) throw new Error(await errorOf(response));
  const daily = await response.json();
  if (!/^\d{4}-\d\d-\d\d$/.test(daily.date) || !Number.isInteger(daily.seed) || daily.seed < 0 ||
      daily.seed > 4294967295) {
    throw new Error('the board gave a day the page cannot read');
  }
  const seeds = dailySeeds();
  seeds[daily.date] = daily.seed;
  // The last month's days are enough to mark the records.
  const days = Object.keys(seeds).sort();
  days.slice(0, Math.max(0, days.length - 31)).forEach(function (day) { delete seeds[day]; });
  try {
    localStorage.setItem(dailyKey, JSON.stringify(seeds));
  } catch (e) { /* the records go unmarked */ }
  return daily;
}
function seedOfReplay(text) {
  const found = /^seed (\d+)$/m.exec(text);
  return found ? Number(found[1]) : -1;
}

// ---- The board panel: today's board and the all-time board. ----
function boardPanel(arcade) {
  const panel = element('div', { id: 'board-panel', className: 'panel', hidden: true });
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Board');
  const today = element('button', { id: 'board-today', textContent: 'Today' });
  const all = element('button', { id: 'board-all', textContent: 'All time' });
  const title = element('h2', { textContent: 'Board' });
  const said = element('p', { className: 'message', hidden: true });
  const head = element('thead');
  head.insertRow().append(...['#', 'name', 'days', 'kills', 'date', 'replay'].map(function (t) {
    return element('th', { textContent: t });
  }));
  const body = element('tbody');
  const close = element('button', { id: 'board-close', textContent: 'Close' });
  const play = element('button', { id: 'board-play-today', textContent: "Play today's game" });
  const desktop = element('p', { id: 'board-desktop', hidden: true });
  panel.append(title, element('div', { className: 'buttons' }, [today, all, play]), desktop, said,
    element('table', {}, [head, body]), element('div', { className: 'buttons' }, [close]));
  play.addEventListener('click', async function () {
    try {
      const daily = await todaysSeed();
      arcade.playWith(['--seed', String(daily.seed)]);
    } catch (e) {
      say("Today's game cannot be had from the board just now (" + (e && e.message || e) + ').', true);
    }
  });
  // The desktop game and torvak.exe play the same seed, and their replays
  // can be opened here and sent.
  async function showDesktop() {
    try {
      const daily = await todaysSeed();
      desktop.textContent = '';
      desktop.append("On the desktop, today's game is ",
        element('code', { textContent: 'torvak --seed ' + daily.seed }), '.');
      desktop.hidden = false;
    } catch (e) {
      desktop.hidden = true;
    }
  }
  $('stage').append(panel);
  arcade.addPanel(panel);

  let which = 'daily/today';
  function say(text, isError) {
    said.textContent = text;
    said.hidden = !text;
    said.classList.toggle('error', !!isError);
  }
  async function load() {
    panel.dataset.state = 'loading';
    today.setAttribute('aria-pressed', String(which !== 'all'));
    all.setAttribute('aria-pressed', String(which === 'all'));
    title.textContent = which === 'all' ? 'Board: all time' : "Board: today's game";
    say('');
    let board = null;
    try {
      const response = await fetch(api + '/boards/' + which + '?limit=100', { cache: 'no-store' });
      if (response.ok) board = await response.json();
      else say('The board did not answer: ' + await errorOf(response), true);
    } catch (e) {
      say('The board cannot be reached from here just now.', true);
    }
    body.textContent = '';
    if (board && Array.isArray(board.entries)) {
      if (!board.entries.length) {
        say(which === 'all' ? 'No game on the board yet.'
          : "No game on today's board yet: play today's game and send it.");
      }
      fill(board.entries);
    }
    panel.dataset.state = 'shown';
  }
  // Each entry's text goes in as text: a name is never markup.
  function fill(entries) {
    entries.slice(0, 100).forEach(function (entry) {
      const row = body.insertRow();
      if (player.tag && entry.tag === player.tag) row.className = 'this-game';
      row.insertCell().textContent = String(entry.rank);
      const name = row.insertCell();
      name.append(String(entry.name), ' ', element('small', { textContent: String(entry.tag) }));
      row.insertCell().textContent = String(entry.days);
      row.insertCell().textContent = String(entry.kills);
      row.insertCell().textContent = String(entry.submitted || '').slice(0, 10);
      const watch = element('button', { textContent: 'Watch' });
      watch.dataset.action = 'board-watch';
      watch.addEventListener('click', function () { watchEntry(entry); });
      row.insertCell().append(watch);
    });
  }
  async function watchEntry(entry) {
    try {
      const response = await fetch(api + '/runs/' + encodeURIComponent(entry.run) + '/replay',
        { cache: 'no-store' });
      if (!response.ok) throw new Error(await errorOf(response));
      arcade.watch(await response.text(), '#' + entry.rank + ' of the board (' + entry.name + ')');
    } catch (e) {
      say('That replay cannot be fetched: ' + (e && e.message || e) + '.', true);
    }
  }
  today.addEventListener('click', function () { which = 'daily/today'; load(); });
  all.addEventListener('click', function () { which = 'all'; load(); });
  close.addEventListener('click', function () { arcade.back(); });
  const open = element('button', { id: 'board-button', textContent: 'Board' });
  open.addEventListener('click', function () {
    arcade.show(panel, which === 'all' ? all : today);
    load();
    showDesktop();
  });
  $('arcade-bar').prepend(open);
  arcade.boardChanged = function () { if (!panel.hidden) load(); };
}

// ---- Finding the board. ----
async function findBoard() {
  try {
    const response = await fetch(api + '/health', { cache: 'no-store' });
    const body = response.ok ? await response.json() : null;
    const found = !!body && body.ok === true;
    try {
      if (found) localStorage.setItem(seenKey, '1');
      else localStorage.removeItem(seenKey);
    } catch (e) { /* asked again next time */ }
    return found;
  } catch (e) {
    // Offline: a site whose board was seen keeps its controls, and games
    // sent wait until it answers.
    try {
      return localStorage.getItem(seenKey) === '1';
    } catch (e2) {
      return false;
    }
  }
}

export async function startBoard(arcade) {
  const found = await findBoard();
  document.documentElement.dataset.board = found ? 'found' : 'none';
  if (!found) return;
  shell = arcade;
  settingsPart();
  boardPanel(arcade);
  // The end of a game, and each record: Send, and the state of a game sent.
  arcade.board.ended = function (replay) {
    const old = $('ended-board');
    if (old) old.remove();
    if (!replay) return;
    const part = element('div', { id: 'ended-board', className: 'buttons' });
    sendControls(replay, part, 'Send to the board');
    const ended = $('ended');
    ended.insertBefore(part, ended.querySelector('table'));
  };
  arcade.board.recordRow = function (actions, game) {
    const day = dayOfSeed(seedOfReplay(game.replay));
    if (day) {
      const mark = element('small', { className: 'daily', textContent: "today's game of " + day });
      actions.parentNode.cells[1].append(element('br'), mark);
    }
    sendControls(game.replay, actions, 'Send');
  };
  arcade.refreshRecords();
  window.addEventListener('online', resumeAll);
  resumeAll();
}
