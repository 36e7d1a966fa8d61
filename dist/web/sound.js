// The sound, and the page's animation frames. Browsers start sound only
// after the player has done something, so the audio context is made at the
// first click, tap or key, not while the game loads, where making it could
// hold the page still for a third of a second; the kit starts its sound on
// it at the next frame. A context the browser holds suspended is resumed at
// the next such gesture, and the page suspends it while hidden.
// The game's worker mixes the sound: at each of the page's animation frames
// the page asks for as much as keeps its queue a little ahead of the audio
// clock, and plays each block after the last. Where the worker has no
// animation frames of its own (it says when it has), a tick at each of the
// page's paces the game. Otherwise the page has no task at each frame.
// Module.torvakAudio is the context and the node every block goes through.
import { Module, post, takeMessages } from './game_link.js';

const soundLead = 0.1;  // seconds queued ahead: a few late frames go unheard
const soundRate = 44100;
const sound = { context: null, out: null, until: 0, asked: 0 };

function startSound() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if ((!sound.context || sound.context.state === 'closed') && Context) {
    sound.context = new Context();
    sound.out = sound.context.createGain();
    sound.out.connect(sound.context.destination);
    sound.until = 0;
    Module.torvakAudio = { context: sound.context, out: sound.out };
    Module.torvakSoundOn = true;
    startTicks();
  }
  if (sound.context && sound.context.state === 'suspended' &&
      document.visibilityState === 'visible') {
    sound.context.resume().catch(function () {});
  }
}

function soundWanted(rate) {
  const context = sound.context;
  if (!context || context.state !== 'running') return 0;
  const ahead = Math.max(0, sound.until - context.currentTime);
  const wanted = Math.floor((soundLead - ahead) * rate) - sound.asked;
  if (wanted <= 0) return 0;
  sound.asked += wanted;
  return wanted;
}

function playSound(channels, frames, rate) {
  sound.asked = Math.max(0, sound.asked - frames);
  const context = sound.context;
  if (!channels || !context || context.state === 'closed') return;
  const buffer = context.createBuffer(2, frames, rate);
  buffer.copyToChannel(channels[0], 0);
  buffer.copyToChannel(channels[1], 1);
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(sound.out);
  const at = Math.max(sound.until, context.currentTime);
  source.start(at);
  sound.until = at + frames / rate;
}

let ownFrames = false, ticking = false;
function tick(now) {
  const wanted = soundWanted(soundRate);
  if (!ownFrames || wanted) post({ tick: ownFrames ? undefined : now, sound: wanted });
  ticking = !ownFrames || sound.context !== null;
  if (ticking) requestAnimationFrame(tick);
}
function startTicks() {
  if (ticking) return;
  ticking = true;
  requestAnimationFrame(tick);
}

// The music stops while the page is hidden, and comes back with it.
let suspendedByUs = false;
function followVisibility() {
  const audio = sound.context;
  if (!audio) return;
  if (document.visibilityState === 'hidden' && audio.state === 'running') {
    suspendedByUs = true;
    audio.suspend();
  } else if (document.visibilityState === 'visible' && suspendedByUs) {
    suspendedByUs = false;
    audio.resume();
  }
}

export function startSoundAndTicks() {
  ['pointerdown', 'pointerup', 'touchend', 'keydown'].forEach(function (kind) {
    window.addEventListener(kind, startSound, true);
  });
  document.addEventListener('visibilitychange', followVisibility);
  takeMessages('sound', function (message) {
    playSound(message.sound, message.frames, message.rate);
  });
  takeMessages('ownFrames', function () { ownFrames = true; });
  startTicks();
}
