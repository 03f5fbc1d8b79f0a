// The page around the module: the canvas, the key events, Web Audio, the printout and the
// end. The module calls in through Module.gamedays (web_platform.cpp).
'use strict';

var Module = (function () {
  const kScreenPixelsWide = 640;
  const kScreenPixelsHigh = 400;
  const kToneLevel = 0.1;
  const kBellHz = 800;
  const kBellSeconds = 0.15;
  // How far ahead of the page's clock the tone steps run: a frame or so while shown, more
  // than the one-second timers of a hidden page.
  const kLookahead = 0.05;
  const kHiddenLookahead = 1.5;

  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d');
  const cursorBox = document.getElementById('cursor');
  const mirror = document.getElementById('screen-text');
  const startAgain = document.getElementById('start-again');
  const printout = document.getElementById('printout');

  const fontBytes = fetch('cp437-8x16.font').then((response) => {
    if (!response.ok) throw new Error('the screen font did not load: ' + response.status);
    return response.arrayBuffer();
  }).then((buffer) => new Uint8Array(buffer));

  const keys = [];
  let endWait = null;
  let audio = null;
  let printed = '';
  let printoutUrl = null;
  let ended = false;
  let cursor = { row: 1, column: 1, visible: false, first: 7, last: 7 };
  let pixelScale = 1;

  // What was sent to the speaker, for the tests: the step of the run, the pitch (0: silent),
  // and the audio clock's time it was set for (-1: no audio context yet).
  const tones = [];

  function placeCursor() {
    cursorBox.hidden = ended || !cursor.visible;
    const cell = 8 * pixelScale;
    const line = 2 * pixelScale;  // the cursor's scan lines count 8 to a cell of 16 rows
    cursorBox.style.left = (cursor.column - 1) * cell + 'px';
    cursorBox.style.top = ((cursor.row - 1) * 16 + cursor.first * 2) * pixelScale + 'px';
    cursorBox.style.width = cell + 'px';
    cursorBox.style.height = Math.max(1, cursor.last - cursor.first + 1) * line + 'px';
  }

  // Whole device pixels for every font pixel, as large as the window allows: sharp at any
  // zoom, since a zoom changes devicePixelRatio and fires a resize.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / canvas.width,
                          (window.innerHeight - 120) * ratio / canvas.height);
    const devicePixels = Math.max(1, Math.floor(room));
    pixelScale = devicePixels / ratio;
    canvas.style.width = canvas.width * pixelScale + 'px';
    canvas.style.height = canvas.height * pixelScale + 'px';
    placeCursor();
  }

  function startAudio() {
    if (audio || typeof AudioContext === 'undefined') return;
    const context = new AudioContext();
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = 'square';
    gain.gain.value = 0;
    oscillator.connect(gain).connect(context.destination);
    oscillator.start();
    audio = { context, oscillator, gain };
  }

  function audioRunning() {
    return audio !== null && audio.context.state === 'running';
  }

  function flagsOf(event, release) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState('CapsLock') ? 8 : 0) |
           (event.getModifierState('NumLock') ? 16 : 0) |
           (event.repeat && !release ? 32 : 0) | (release ? 64 : 0);
  }

  function wakeWait() {
    if (endWait) endWait();
  }

  function onKey(event, release) {
    if (ended || event.metaKey) return;
    // The page's own controls keep their keys.
    if (event.target === startAgain || event.target === printout) return;
    // The browser's reload and full screen stay the browser's.
    if (!(event.code === 'F5' || event.code === 'F11')) event.preventDefault();
    // The first key is the gesture that lets the page make a sound.
    if (!release) startAudio();
    keys.push({ code: event.code, flags: flagsOf(event, release) });
    wakeWait();
  }

  document.addEventListener('keydown', (event) => onKey(event, false));
  document.addEventListener('keyup', (event) => onKey(event, true));
  document.addEventListener('visibilitychange', wakeWait);
  window.addEventListener('resize', fitScreen);
  startAgain.addEventListener('click', () => window.location.reload());

  const gamedays = {
    tones,

    present(pixels, width, height, text, row, column, visible, first, last) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        fitScreen();
      }
      context2d.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
      if (mirror.textContent !== text) mirror.textContent = text;
      cursor = { row, column, visible, first, last };
      placeCursor();
    },

    nextKey() {
      return keys.shift() || null;
    },

    // Until a key comes, the time-out passes (never when negative), or the page is shown
    // again after being hidden.
    wait(timeoutMs) {
      return new Promise((resolve) => {
        if (keys.length > 0) {
          resolve();
          return;
        }
        const timer = timeoutMs >= 0 ? setTimeout(done, timeoutMs) : null;
        function done() {
          if (timer !== null) clearTimeout(timer);
          endWait = null;
          resolve();
        }
        endWait = done;
      });
    },

    audioTime() {
      return audioRunning() ? audio.context.currentTime : -1;
    },

    lookahead() {
      return document.hidden ? kHiddenLookahead : kLookahead;
    },

    setPitch(at, frequency, step) {
      tones.push({ step, frequency, at });
      if (!audioRunning()) return;
      const now = audio.context.currentTime;
      const when = at >= 0 ? Math.max(at, now) : now;
      if (at < 0) {
        audio.gain.gain.cancelScheduledValues(now);
        audio.oscillator.frequency.cancelScheduledValues(now);
      }
      if (frequency > 0) audio.oscillator.frequency.setValueAtTime(frequency, when);
      audio.gain.gain.setValueAtTime(frequency > 0 ? kToneLevel : 0, when);
    },

    bell() {
      if (!audioRunning()) return;
      const context = audio.context;
      const beep = context.createOscillator();
      const level = context.createGain();
      beep.type = 'square';
      beep.frequency.value = kBellHz;
      level.gain.value = kToneLevel;
      beep.connect(level).connect(context.destination);
      beep.start();
      beep.stop(context.currentTime + kBellSeconds);
    },

    print(text) {
      printed += text;
      if (printoutUrl) URL.revokeObjectURL(printoutUrl);
      printoutUrl = URL.createObjectURL(new Blob([printed], { type: 'text/plain;charset=utf-8' }));
      printout.href = printoutUrl;
      printout.hidden = false;
    },

    // The environment block: NO87 from the query string (?NO87=...).
    environment() {
      const query = new URLSearchParams(window.location.search);
      return query.has('NO87') ? 'NO87=' + query.get('NO87') : '';
    },

    font() {
      return fontBytes;
    },

    ended(code) {
      ended = true;
      placeCursor();
      if (audio) audio.gain.gain.value = 0;
      document.body.dataset.exitCode = String(code);
      startAgain.hidden = false;
      startAgain.focus();
    },
  };

  fitScreen();
  return {
    gamedays,
    printErr: (text) => console.error(text),
    onAbort: (what) => console.error('GAMEDAYS stopped: ' + what),
  };
})();
