// The touch controls and the gamepads, for the game: its worker can look at
// neither.
import { Module, post } from './game_link.js';
import { showTouch } from './layout.js';

const canvas = document.getElementById('canvas');
const stage = document.getElementById('stage');
const controls = Array.from(document.querySelectorAll('[data-torvak-key]'));
const touchKeys = ['Z', 'X', 'C', 'V'];  // the kit's bits, in order

// A pad with the browser's standard layout plays, its face buttons by
// position (south, east, west, north) as Z, X, C and V, and any button but
// the two triggers answers "PUSH ANY KEY". Only while a gamepad is
// connected, from the browser's word that one is: each look at the gamepads
// costs a phone a few milliseconds a frame.
let padFrame = 0;
const padWas = {};
function watchGamepads() {
  const pads = Array.from(navigator.getGamepads()).filter(Boolean);
  let faces = 0, any = false;
  const presses = [];
  for (const pad of pads) {
    if (pad.buttons.some(function (button) { return button.pressed; })) showTouch(false);
    if (pad.mapping !== 'standard') continue;
    const was = padWas[pad.index] || [];
    pad.buttons.forEach(function (button, i) {
      if (!button.pressed || i === 6 || i === 7) return;
      any = true;
      if (i < 4) faces |= 1 << i;
      if (!was[i]) presses.push(i);
    });
    padWas[pad.index] = pad.buttons.map(function (button) { return button.pressed; });
  }
  if (Module.torvakPadHeld !== faces) Module.torvakPadHeld = faces;
  if (Module.torvakPadAny !== any) Module.torvakPadAny = any;
  if (presses.length) post({ padPresses: presses });
  padFrame = pads.length ? requestAnimationFrame(watchGamepads) : 0;
}

// Each finger holds its control's key until it lifts; several fingers,
// several keys. The kit reads them with the keyboard, and a tap on a
// control or the picture answers "PUSH ANY KEY".
const held = new Map();  // pointer id -> control
function publishHeld() {
  let bits = 0;
  for (const control of held.values()) bits |= 1 << touchKeys.indexOf(control.dataset.torvakKey);
  controls.forEach(function (control) {
    control.classList.toggle('held', Array.from(held.values()).includes(control));
  });
  Module.torvakTouchHeld = bits;
}
function tapped() {
  Module.torvakTaps = (Module.torvakTaps || 0) + 1;
}

export function startControls() {
  window.addEventListener('gamepadconnected', function () {
    if (!padFrame) padFrame = requestAnimationFrame(watchGamepads);
  });
  controls.forEach(function (control) {
    control.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      held.set(event.pointerId, control);
      publishHeld();
      tapped();
    });
  });
  canvas.addEventListener('pointerdown', tapped);
  ['pointerup', 'pointercancel'].forEach(function (kind) {
    window.addEventListener(kind, function (event) {
      if (held.delete(event.pointerId)) publishHeld();
    }, true);
  });
  stage.addEventListener('contextmenu', function (event) { event.preventDefault(); });
}
