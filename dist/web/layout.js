// The picture's size on the screen, full screen, and the touch controls
// shown once the device is seen to be touch (the head marks a coarse pointer
// before the first paint).
const root = document.documentElement;
const stage = document.getElementById('stage');
const canvas = document.getElementById('canvas');
const help = document.getElementById('help');
const width = 640, height = 240;

// The largest size that keeps the aspect, in whole device pixels per game
// pixel where there is room for one, so every pixel stays a crisp square.
// With the touch controls the picture shares the room with them, and fills
// it when whole steps would leave much of it empty (a phone in portrait).
function fit() {
  const touch = root.classList.contains('touch');
  const portrait = window.innerHeight > window.innerWidth;
  root.classList.toggle('portrait', portrait);
  const free = [stage.clientWidth, stage.clientHeight];
  if (touch) {
    const side = document.getElementById('left');
    if (portrait) free[1] -= side.offsetHeight + 24;
    else free[0] -= 2 * side.offsetWidth;
  }
  const ratio = window.devicePixelRatio || 1;
  const exact = Math.min(free[0] * ratio / width, free[1] * ratio / height);
  let scale = exact;
  if (scale >= 1) {
    scale = Math.floor(scale);
    if (touch && scale < 0.75 * exact) scale = exact;
  }
  canvas.style.width = (width * scale / ratio) + 'px';
  canvas.style.height = (height * scale / ratio) + 'px';
  root.classList.add('fitted');
}

// A phone has no F11: a button switches, and a phone in full screen turns
// to landscape where the browser lets a page ask.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen().then(function () {
      if (screen.orientation && screen.orientation.lock) {
        return screen.orientation.lock('landscape');
      }
    }).catch(function () {});
  }
}

// The touch controls show, or hide while a gamepad plays.
export function showTouch(on) {
  if (root.classList.contains('touch') === on) return;
  root.classList.toggle('touch', on);
  requestAnimationFrame(fit);
}

export function startLayout() {
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  // Sized at the first frame, before its paint, so nothing moves once shown.
  // The page's first layout is a long one (the fonts, the first shaping of
  // text): a task of its own lays the page out ahead of that frame where it
  // can, rather than in the task that ran the page's script or in the frame's.
  requestAnimationFrame(fit);
  setTimeout(function () { return help.offsetHeight; });

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  // Ahead of the game's own key handling, which keeps F keys from the
  // browser. The switch is no key of the game's: it never answers "PUSH ANY
  // KEY".
  window.addEventListener('keydown', function (event) {
    if (event.code === 'F11' || (event.altKey && (event.code === 'Enter' ||
                                                  event.code === 'NumpadEnter'))) {
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) toggleFullscreen();
    }
  }, true);
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') showTouch(true);
  }, true);
}
