// The player's records in the browser's IndexedDB: the ten best games (most
// days, then most kills, the earlier first on a tie) and the last one, each
// with its date, frames, days, kills and the replay's text. A game is added
// and the others beyond those eleven removed in one transaction, so a write
// the storage refuses leaves every earlier record as it was. A stored record
// that cannot be read is moved aside, never dropped, and reported.
export const records = (function () {
  const dbName = 'torvak';
  const kept = 'games', aside = 'unreadable';
  const best = 10;
  const dayFrames = 1530;  // one turn of the sky

  let opening = null;
  function open() {
    if (!opening) {
      opening = new Promise(function (resolve, reject) {
        if (!window.indexedDB) throw new Error('this browser keeps no records');
        const request = indexedDB.open(dbName, 1);
        // Later versions of the site add stores here, never clear the old.
        request.onupgradeneeded = function () {
          const db = request.result;
          if (!db.objectStoreNames.contains(kept)) db.createObjectStore(kept, { keyPath: 'id', autoIncrement: true });
          if (!db.objectStoreNames.contains(aside)) db.createObjectStore(aside, { autoIncrement: true });
        };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
        request.onblocked = function () { reject(new Error('the records are held by another tab')); };
      });
      opening.catch(function () { opening = null; });
    }
    return opening;
  }

  function done(transaction) {
    return new Promise(function (resolve, reject) {
      transaction.oncomplete = function () { resolve(); };
      transaction.onerror = function () { reject(transaction.error); };
      transaction.onabort = function () { reject(transaction.error || new Error('the write was refused')); };
    });
  }

  // A game from a replay's text: its outcome line gives frames and kills.
  function fromReplay(text, date) {
    const outcome = /^outcome frames (\d+) epitaph (\d+) kills (\d+) exit (\d+)$/m.exec(text);
    if (!/^torvak-replay \d+\n/.test(text) || !outcome) return null;
    const frames = Number(outcome[1]);
    return { date: date.toISOString(), frames: frames, days: Math.floor(frames / dayFrames),
             kills: Number(outcome[3]), replay: text };
  }

  function readable(game) {
    return game !== null && typeof game === 'object' && Number.isInteger(game.id) &&
      typeof game.date === 'string' && !isNaN(Date.parse(game.date)) &&
      Number.isInteger(game.frames) && game.frames >= 0 && Number.isInteger(game.kills) &&
      game.kills >= 0 && game.days === Math.floor(game.frames / dayFrames) &&
      typeof game.replay === 'string' && fromReplay(game.replay, new Date(game.date)) !== null;
  }

  // Better first: most days, then most kills, then the earlier game.
  function compare(a, b) {
    return b.days - a.days || b.kills - a.kills || a.id - b.id;
  }

  // The ids to keep among readable games: the best ten and the last.
  function keptIds(games) {
    const ids = new Set(games.slice().sort(compare).slice(0, best).map(function (g) { return g.id; }));
    if (games.length) ids.add(Math.max.apply(null, games.map(function (g) { return g.id; })));
    return ids;
  }

  // Every record: { best: the ten best, last, aside: how many are set aside }.
  // Unreadable ones found now are moved aside first.
  async function list() {
    const db = await open();
    const all = await new Promise(function (resolve, reject) {
      const request = db.transaction(kept).objectStore(kept).getAll();
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
    const games = all.filter(readable);
    const bad = all.filter(function (g) { return !readable(g); });
    if (bad.length) {
      const t = db.transaction([kept, aside], 'readwrite');
      for (const game of bad) {
        t.objectStore(aside).add({ found: new Date().toISOString(), record: game });
        t.objectStore(kept).delete(game.id);
      }
      try {
        await done(t);
      } catch (e) {
        // Left where it is, still reported, and tried again next time.
      }
    }
    const setAside = await new Promise(function (resolve) {
      const request = db.transaction(aside).objectStore(aside).count();
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { resolve(0); };
    });
    const last = games.length ? games.reduce(function (a, g) { return g.id > a.id ? g : a; }) : null;
    return { best: games.slice().sort(compare).slice(0, best), last: last,
             aside: Math.max(setAside, bad.length), newlyAside: bad.length };
  }

  // Adds a game (from its replay's text) and removes those no longer kept:
  // its stored record, with its id. Rejects, storing nothing, when the
  // storage refuses.
  async function add(replayText) {
    const game = fromReplay(replayText, new Date());
    if (!game) throw new Error('the game left no whole replay');
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    const db = await open();
    const t = db.transaction(kept, 'readwrite');
    const store = t.objectStore(kept);
    const request = store.add(game);
    request.onsuccess = function () {
      game.id = request.result;
      const all = store.getAll();
      all.onsuccess = function () {
        const ids = keptIds(all.result.filter(readable));
        for (const g of all.result) {
          if (readable(g) && !ids.has(g.id)) store.delete(g.id);
        }
      };
    };
    await done(t);
    return game;
  }

  // A file name that says what the replay is.
  function fileName(game) {
    const day = game.date.slice(0, 10);
    return 'torvak-' + day + '-' + game.days + 'days-' + game.kills + 'kills.torvak-replay';
  }

  return { list: list, add: add, fileName: fileName, fromReplay: fromReplay, dayFrames: dayFrames };
})();
