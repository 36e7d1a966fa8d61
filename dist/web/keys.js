// The keys, each going down or up, by their place on the keyboard, passed
// to the game's worker; and the legend under the game, which names each
// place as the player's layout prints it (W at Z's place on AZERTY): from
// the browser's layout map where it has one, else learned from each press.
import { post } from './game_link.js';

// As SDL did in the page: the keys that would move the focus or go back are
// kept from the browser, as are their releases and typed characters; the
// browser's own keys (F5, F12, its shortcuts) work. A page that loses the
// focus hears no releases, so every key held then is let go.
const keysDown = new Set();
const keptKeys = ['Backspace', 'Tab', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown'];

const legendKeys = Array.from(document.querySelectorAll('kbd[data-torvak-code]'));
function nameKey(code, label) {
  if (typeof label !== 'string' || label.length !== 1 || label.trim() === '') return;
  for (const kbd of legendKeys) {
    if (kbd.dataset.torvakCode === code) kbd.textContent = label.toUpperCase();
  }
}

// The legend's, in the capturing phase: ahead of the panels, which keep
// keys from the game.
export function startLegend() {
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then(function (layout) {
      for (const kbd of legendKeys) nameKey(kbd.dataset.torvakCode, layout.get(kbd.dataset.torvakCode));
    }).catch(function () {});
  }
  window.addEventListener('keydown', function (event) { nameKey(event.code, event.key); }, true);
}

export function startKeys() {
  window.addEventListener('keydown', function (event) {
    keysDown.add(event.code);
    post({ keys: [[1, event.code, event.repeat]] });
    if (keptKeys.indexOf(event.code) >= 0) event.preventDefault();
  });
  window.addEventListener('keyup', function (event) {
    keysDown.delete(event.code);
    post({ keys: [[2, event.code, false]] });
    event.preventDefault();
  });
  window.addEventListener('keypress', function (event) { event.preventDefault(); });
  window.addEventListener('blur', function () {
    post({ keys: Array.from(keysDown, function (code) { return [2, code, false]; }) });
    keysDown.clear();
  });
}
