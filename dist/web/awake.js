// The screen stays on while the battle runs, where the browser can.
let wakeLock = null, battleOn = false;

function keepAwake() {
  if (!battleOn || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') {
    return;
  }
  navigator.wakeLock.request('screen').then(function (lock) {
    wakeLock = lock;
    lock.addEventListener('release', function () { wakeLock = null; });
    if (!battleOn) lock.release();
  }).catch(function () {});
}
document.addEventListener('visibilitychange', keepAwake);

export function battleStarts() {
  battleOn = true;
  keepAwake();
}

export function battleEnds() {
  battleOn = false;
  if (wakeLock) wakeLock.release();
}
