// The page around the module: the canvas, the keys (typed, pasted, tapped), Web Audio, the
// printout, the screen reader's text and the end. The module calls in through the `gamedays`
// object it is made with (web_platform.cpp); nothing of either lands on `window`.

const kToneLevel = 0.1;
const kBellHz = 800;
const kBellSeconds = 0.15;
// How far ahead of the page's clock the tone steps run: a frame or so while shown, more
// than the one-second timers of a hidden page.
const kLookahead = 0.05;
const kHiddenLookahead = 1.5;
// The audio context sleeps once this long has passed without a sound.
const kAudioIdleSeconds = 2;
// The PC's cursor blinks about twice a second, on and off for the same time.
const kBlinkMs = 265;
// The screen uses whole device pixels per font pixel, unless they would make it smaller
// than the PC's 640 dots in CSS pixels and than this share of the room (a phone's screen of
// many device pixels to the CSS pixel): it then fills the room.
const kWholePixelShare = 0.9;
const kPcDots = 640;
// Narrower than the PC's 640 dots and upright, the team pages take their 40-column layout,
// at twice the cell size of the menu's 80 columns.
const kNarrowColumns = 40;
const kWideColumns = 80;
// At most this many CSS pixels per font pixel, so that zooming out makes the screen smaller
// as it makes the text smaller, and zooming in makes it larger until it fills the window.
const kMostCssPerFontPixel = 2;
// The keypad's width when it stands beside the screen (a phone held sideways, when the
// screen at the full height leaves that much room).
const kSideKeypadWidth = 214;
const kCellWide = 8;
const kCellHigh = 16;
const kFlagShift = 1, kFlagCtrl = 2, kFlagAlt = 4, kFlagCaps = 8, kFlagNum = 16,
      kFlagRepeat = 32, kFlagRelease = 64, kFlagAltGraph = 128;

const root = document.documentElement;
const main = document.querySelector('main');
const display = document.getElementById('display');
const canvas = document.getElementById('screen');
const context2d = canvas.getContext('2d');
const cursorCanvas = document.getElementById('cursor');
const cursorContext = cursorCanvas.getContext('2d');
const mirror = document.getElementById('screen-text');
const announcer = document.getElementById('announce');
const screenParts = document.getElementById('screen-parts');
const loadingSign = document.getElementById('loading');
const keypad = document.getElementById('keypad');
const keyboardInput = document.getElementById('keyboard');
const startAgain = document.getElementById('start-again');
const printout = document.getElementById('printout');
const focusHint = document.getElementById('focus-hint');
const help = document.getElementById('help');

const fontBytes = fetch('cp437-8x16.font').then((response) => {
  if (!response.ok) throw new Error('the screen font did not load: ' + response.status);
  return response.arrayBuffer();
}).then((buffer) => new Uint8Array(buffer));

const keys = [];
let endWait = null;
let ended = false;
let teamProgram = false;
let rows = [];
let cursor = { row: 1, column: 1, visible: false, first: 7, last: 7 };
let pixelScale = 1;  // CSS pixels per font pixel

// ---- The screen's size

// The screen is fitted first: as large as the window allows without cutting anything off,
// in whole device pixels per font pixel where that is not much smaller; the keypad, the
// controls and the help go below it (or the keypad beside it, on a phone held sideways),
// reached by scrolling. Refitted when the window, the zoom or the screen's resolution changes.
function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const width = root.clientWidth;
  const height = roomHeight(width);
  const beside = !keypad.hidden && width > height &&
                 width - height * canvas.width / canvas.height >= kSideKeypadWidth;
  root.classList.toggle('keypad-beside', beside);
  const roomWidth = beside ? width - kSideKeypadWidth : width;
  const room = Math.min(roomWidth * ratio / canvas.width, height * ratio / canvas.height,
                        kMostCssPerFontPixel * ratio);
  const whole = Math.floor(room);
  const small = whole * canvas.width / ratio < kPcDots && whole < room * kWholePixelShare;
  const devicePixels = whole >= 1 && !small ? whole : room;
  pixelScale = devicePixels / ratio;
  fittedDevicePixels = canvas.width * devicePixels;
  const cssWidth = canvas.width * pixelScale;
  canvas.style.width = cssWidth + 'px';
  canvas.style.height = canvas.height * pixelScale + 'px';
  // Centred, on a whole device pixel, so that the font pixels stay sharp.
  display.style.marginLeft = Math.max(0, Math.floor((roomWidth - cssWidth) / 2 * ratio)) / ratio + 'px';
  placeCursor();
  root.classList.add('fitted');
}

// The window's height, except while the system keyboard is up: a viewport it shrinks (at the
// same width) leaves the screen as it was, and the page scrolls instead.
let heightFor = { width: 0, height: 0 };
function roomHeight(width) {
  const height = window.innerHeight;
  const typing = document.activeElement === keyboardInput;
  if (!(typing && width === heightFor.width && height < heightFor.height)) heightFor = { width, height };
  return heightFor.height;
}

// A change of resolution without a resize (the window moved to another monitor, some zooms)
// shows as a media query that stops matching, or as the canvas's size in device pixels.
let fittedDevicePixels = 0;
new ResizeObserver((entries) => {
  const size = entries[0].devicePixelContentBoxSize;
  if (size && Math.abs(size[0].inlineSize - fittedDevicePixels) > 1.5) requestAnimationFrame(fitScreen);
}).observe(canvas, { box: 'device-pixel-content-box' });

let resolution = null;
function watchResolution() {
  if (resolution) resolution.removeEventListener('change', onResolution);
  resolution = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  resolution.addEventListener('change', onResolution);
}
function onResolution() {
  watchResolution();
  fitScreen();
}

// ---- The cursor: a cell-sized canvas over the screen, blinking by a timer that only draws

let blinkOn = true;
let blinkTimer = null;

function drawCursor() {
  cursorCanvas.style.opacity = '';
  cursorContext.clearRect(0, 0, cursorCanvas.width, cursorCanvas.height);
  // The cursor's scan lines count 8 to a cell of 16 pixel rows.
  const top = cursor.first * 2;
  const lines = Math.max(1, cursor.last - cursor.first + 1) * 2;
  cursorContext.fillStyle = '#aaa';
  cursorContext.fillRect(0, top, kCellWide, Math.min(lines, kCellHigh - top));
}

function placeCursor() {
  const shown = !ended && cursor.visible;
  cursorCanvas.hidden = !shown;
  cursorCanvas.style.left = (cursor.column - 1) * kCellWide * pixelScale + 'px';
  cursorCanvas.style.top = (cursor.row - 1) * kCellHigh * pixelScale + 'px';
  cursorCanvas.style.width = kCellWide * pixelScale + 'px';
  cursorCanvas.style.height = kCellHigh * pixelScale + 'px';
  const data = cursorCanvas.dataset;
  data.row = String(cursor.row);
  data.column = String(cursor.column);
  blinkOn = true;
  drawCursor();
  blink();
  // Zoomed in by a pinch, the view follows the cursor, so that the prompt stays in sight.
  if (shown && window.visualViewport && window.visualViewport.scale > 1.01) {
    cursorCanvas.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }
}

// One timer while the cursor is shown in a page in sight; none while it is hidden or the
// page is. A blink shows or hides the drawn cell on its own layer, never draws it again.
function blink() {
  const wanted = !ended && cursor.visible && !document.hidden;
  if (wanted && blinkTimer === null) {
    blinkTimer = setInterval(() => {
      blinkOn = !blinkOn;
      cursorCanvas.style.opacity = blinkOn ? '' : '0';
    }, kBlinkMs);
  } else if (!wanted && blinkTimer !== null) {
    clearInterval(blinkTimer);
    blinkTimer = null;
  }
}

// ---- Sound: one square wave whose pitch and level are set on the audio clock

let audio = null;
let audioIdle = null;

function startAudio() {
  if (audio || typeof AudioContext === 'undefined') return;
  const context = new AudioContext();
  const oscillator = context.createOscillator();
  const gain = context.createGain();
  oscillator.type = 'square';
  gain.gain.value = 0;
  oscillator.connect(gain).connect(context.destination);
  oscillator.start();
  // Asleep until a tone: a running context costs the page a core's share even in silence.
  context.suspend();
  // `silentFrom`: the audio time from which nothing more sounds (Infinity while a tone has
  // no end yet).
  audio = { context, oscillator, gain, silentFrom: 0 };
}

// Sets a level and pitch from `when` on, replacing whatever was set for then or later.
function setSound(when, frequency) {
  const { gain, oscillator } = audio;
  gain.gain.cancelScheduledValues(when);
  oscillator.frequency.cancelScheduledValues(when);
  if (frequency > 0) oscillator.frequency.setValueAtTime(frequency, when);
  gain.gain.setValueAtTime(frequency > 0 ? kToneLevel : 0, when);
  audio.silentFrom = frequency > 0 ? Infinity : when;
  clearTimeout(audioIdle);
  if (frequency > 0) {
    if (audio.context.state === 'suspended') audio.context.resume();
  } else {
    const idle = (when - audio.context.currentTime + kAudioIdleSeconds) * 1000;
    audioIdle = setTimeout(() => {
      if (audio.silentFrom <= audio.context.currentTime) audio.context.suspend();
    }, idle);
  }
}

// ---- Keys

function wakeWait() {
  if (endWait) endWait();
}

function queueKey(code, key, flags) {
  keys.push({ code, key, flags });
  signWhileLoading();
  wakeWait();
}

function pressKey(code, key = code, flags = 0) {
  startAudio();
  queueKey(code, key, flags);
}

// Until the module has drawn its first screen, a key is answered by a sign that it is coming.
let moduleShown = false;
let shownText = null;
function signWhileLoading() {
  if (!moduleShown) loadingSign.hidden = false;
}

// Text from a paste, the system keyboard or a tap, typed one character at a time.
function typeText(text) {
  for (const character of text.replace(/\r\n?/g, '\n')) {
    if (character === '\n') pressKey('Enter');
    else if (character === '\t') pressKey('Tab');
    else pressKey('', character);
  }
}

function flagsOf(event, release) {
  return (event.shiftKey ? kFlagShift : 0) | (event.ctrlKey ? kFlagCtrl : 0) |
         (event.altKey ? kFlagAlt : 0) |
         (event.getModifierState('CapsLock') ? kFlagCaps : 0) |
         (event.getModifierState('NumLock') ? kFlagNum : 0) |
         (event.repeat && !release ? kFlagRepeat : 0) | (release ? kFlagRelease : 0) |
         (event.getModifierState('AltGraph') ? kFlagAltGraph : 0);
}

// Where a US keyboard has Ctrl+4, 5, 6 (and ^), \\ and ].
const kChordCodes = ['Digit4', 'Digit5', 'Digit6', 'Backslash', 'BracketRight'];

// The browser's own keys: reload, address, find, print, save, bookmark, paste, zoom, back and
// forward, full screen. The program has other keys for what they would do there.
function isBrowserKey(event) {
  if (event.code === 'F5' || event.code === 'F11') return true;
  const ctrl = event.ctrlKey && !event.altKey && !event.getModifierState('AltGraph');
  // The interruption chords go by the key's place, whatever it shows: AZERTY's Ctrl+6 shows
  // "-", QWERTZ's Ctrl+] "+" and Dvorak's "=", none of them a zoom key here.
  if (ctrl && kChordCodes.includes(event.code)) return false;
  if (ctrl && ['r', 'l', 'f', 'p', 's', 'd', 'v'].includes(event.key.toLowerCase())) return true;
  if (ctrl && (['+', '=', '-', '_', '0'].includes(event.key) ||
               ['NumpadAdd', 'NumpadSubtract', 'Numpad0'].includes(event.code))) {
    return true;
  }
  return event.altKey && !event.ctrlKey && ['ArrowLeft', 'ArrowRight', 'Home'].includes(event.code);
}

function isPageControl(target) {
  return target instanceof Element && target !== keyboardInput &&
         target.closest('button, a, #keypad, #help') !== null;
}

// Ctrl+F6 takes the focus out of the screen, whose Tab is the program's: to the first of the
// page's controls in sight, or to the help, from where Tab goes on as on any page.
function isLeaveKey(event) {
  return event.code === 'F6' && event.ctrlKey && !event.altKey && !event.shiftKey;
}

function leaveScreen() {
  const controls = [...document.querySelectorAll('#controls a, #controls button, #keypad button')];
  const shown = controls.find((control) => control.getClientRects().length > 0 &&
                                           getComputedStyle(control).visibility === 'visible');
  (shown || help).focus();
}

function onKey(event, release) {
  if (isLeaveKey(event) && !isPageControl(event.target)) {
    event.preventDefault();
    if (!release) leaveScreen();
    return;
  }
  if (ended || event.metaKey || isPageControl(event.target) || isBrowserKey(event)) return;
  // An input method or a phone's keyboard: the text comes as input to #keyboard.
  if (event.isComposing || event.key === 'Process' || event.key === 'Unidentified') return;
  event.preventDefault();
  if (!release) startAudio();
  // A phone's keyboard names some keys without saying where they are; the names are codes.
  const code = event.code || (event.key.length > 1 ? event.key : '');
  let flags = flagsOf(event, release);
  // A keypad key that gives a digit is a digit, whatever the Num Lock state is said to be.
  if (/^Numpad(\d|Decimal)$/.test(code) && /^[\d.,]$/.test(event.key)) flags |= kFlagNum;
  queueKey(code, event.key, flags);
}

document.addEventListener('keydown', (event) => onKey(event, false));
document.addEventListener('keyup', (event) => onKey(event, true));
document.addEventListener('paste', (event) => {
  if (ended || isPageControl(event.target)) return;
  event.preventDefault();
  typeText(event.clipboardData.getData('text/plain'));
});

keyboardInput.addEventListener('input', (event) => {
  if (event.isComposing) return;
  if (event.inputType === 'deleteContentBackward') pressKey('Backspace');
  else if (event.inputType === 'insertLineBreak') pressKey('Enter');
  else if (event.data) typeText(event.data);
  keyboardInput.value = '';
});
keyboardInput.addEventListener('compositionend', (event) => {
  if (event.data) typeText(event.data);
  keyboardInput.value = '';
});

// ---- Touch: taps on the screen and the keypad

const isTouchDevice = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;

// The team number a menu row shows in the half of the screen that was tapped.
function teamNumberAt(row, column) {
  const text = rows[row - 1] || '';
  const half = column <= 40 ? text.slice(0, 40) : text.slice(40);
  const found = /^\s*(\d{1,2}) {3}[A-Z]/.exec(half);
  return found && Number(found[1]) >= 1 && Number(found[1]) <= 26 ? found[1] : null;
}

// On a screen that waits for any key a tap is a key; at the number entry, a tap on a team
// types its number and Enter, as typing them would; on a team's pages a tap on the key line
// is the key its word names.
function onTap(event) {
  display.focus({ preventScroll: true });
  if (ended) return;
  const box = canvas.getBoundingClientRect();
  const column = Math.floor((event.clientX - box.left) / box.width * (canvas.width / kCellWide)) + 1;
  const row = Math.floor((event.clientY - box.top) / box.height * (canvas.height / kCellHigh)) + 1;
  if (teamProgram) {
    // A tap on a word of the key line is the key it names.
    const line = keyLine();
    const named = row === line.row && line.keys.find((key) => column >= key.from && column <= key.to);
    if (named) pressNamed(named.key);
    return;
  }
  if (!cursor.visible) {
    pressKey('Enter');
    return;
  }
  const number = teamNumberAt(row, column);
  if (number) typeText(number + '\n');
}

display.addEventListener('click', onTap);
keypad.addEventListener('pointerdown', (event) => event.preventDefault());  // keeps the focus
keypad.addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button || ended) return;
  if (button.id === 'keyboard-button') {
    keyboardInput.focus();
    return;
  }
  const { code = '', key = code, ctrl } = button.dataset;
  pressKey(code, key, ctrl ? kFlagCtrl : 0);
});

function showTeamKeys() {
  for (const button of keypad.querySelectorAll('.team')) button.hidden = !teamProgram;
}

// ---- Focus: keys reach the program unless one of the page's controls has them

function showFocus() {
  const active = document.activeElement;
  focusHint.hidden = ended || !isPageControl(active);
}
document.addEventListener('focusin', showFocus);
document.addEventListener('focusout', () => setTimeout(showFocus));

// ---- The printout: the echo's text, made a file only when it is asked for

const printed = [];
let printoutUrl = null;
let printoutMade = 0;

function makePrintout() {
  if (printoutMade === printed.length) return;
  if (printoutUrl) URL.revokeObjectURL(printoutUrl);
  const text = printed.join('');
  printed.length = 0;
  printed.push(text);
  printoutMade = printed.length;
  printoutUrl = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  printout.href = printoutUrl;
}
for (const asked of ['pointerdown', 'mouseenter', 'focus', 'contextmenu', 'click']) {
  printout.addEventListener(asked, makePrintout);
}
printout.addEventListener('click', () => setTimeout(() => display.focus({ preventScroll: true })));

// ---- What a screen reader hears: what changed since it last heard, once the screen has
// settled (a screen cleared and drawn again is one change); the decoration as words.

const kSettleMs = 120;
let heard = [];
let hearTimer = null;
// The row of the team pages' current game (black on light grey), 0 when none; and as last said.
let markedRow = 0;
let heardMarked = 0;

// A row as it is read: no lone stars of a frame, letters spaced out for show read as words.
function spoken(row) {
  return row.replace(/(^|\s)\*(?=\s|$)/g, '$1 ')
            .replace(/(?<!\S)(?:\S )+\S(?!\S)/g, (spaced) => spaced.replace(/ /g, ''))
            .replace(/\s+/g, ' ').trim();
}

// The rows as read, the menu's title box as the one phrase it stands for.
function spokenRows(screenRows) {
  const said = screenRows.map(spoken);
  for (let row = 0; row + 1 < said.length; ++row) {
    if (said[row] === 'GAME DAYS' && said[row + 1] === '1991 MAJOR LEAGUE SCHEDULE') {
      said[row] = 'GAME DAYS, 1991 Major League Schedule';
      said[row + 1] = '';
    }
  }
  return said;
}

// What changed from `previous` to `next`: a row's new text, or the part of a row that differs
// (what was typed); rows that only moved (a scroll) are not said again.
function changesBetween(previous, next) {
  const said = [];
  for (let row = 0; row < next.length; ++row) {
    const now = next[row];
    let was = previous[row] || '';
    if (now === was || now === '' || (previous.includes(now) && now !== was)) continue;
    if (next.includes(was)) was = '';
    let first = 0;
    while (first < now.length && first < was.length && now[first] === was[first]) ++first;
    let last = 0;
    while (last < now.length - first && last < was.length - first &&
           now[now.length - 1 - last] === was[was.length - 1 - last]) {
      ++last;
    }
    const part = now.slice(first, now.length - last).trim();
    if (part !== '') said.push(part);
  }
  return said;
}

// ---- The screen as elements a reader can choose, hidden to the eye: the menu's teams, a
// team page's games and its keys, else the rows as read

const kNamedKeys = { PgDn: 'PageDown', PgUp: 'PageUp', Up: 'ArrowUp', Down: 'ArrowDown', Home: 'Home',
                     End: 'End', Esc: 'Escape', Enter: 'Enter' };
// A game's row on 80 columns ("Mon Apr  8  vs ...") or on 40 ("Mon   4/8 vs ...").
const kGameRow = /^\s*(Mon|Tue|Wed|Thu|Fri|Sat|Sun) +([A-Z][a-z]{2} |\d{1,2}\/\d{1,2} )/;

// The keys a team page's key line names, each with the columns (from 1) that its name and
// its words take: "PgDn Next  PgUp Back ... Esc Exit", or on 40 columns "PgDn/Up D Date ...".
function keyLineKeys(line) {
  const keys = [];
  for (const match of line.matchAll(/\S+/g)) {
    const word = match[0];
    const from = match.index + 1;
    const to = from + word.length - 1;
    const [first, second] = word.split('/');
    const other = second && (first.startsWith('Pg') ? 'Pg' + second : second);
    if (second && kNamedKeys[first] && kNamedKeys[other]) {
      keys.push({ key: first, from, to: from + first.length - 1, words: [first] });
      keys.push({ key: other, from: from + first.length, to, words: [other] });
    } else if (kNamedKeys[word] || word.length === 1) {
      keys.push({ key: word, from, to, words: [word] });
    } else if (keys.length > 0) {
      keys[keys.length - 1].to = to;
      keys[keys.length - 1].words.push(word);
    }
  }
  return keys;
}

// The team page's key line: its last row in use.
function keyLine() {
  for (let row = rows.length - 1; row >= 0; --row) {
    if (rows[row].trim() !== '') return { row: row + 1, keys: keyLineKeys(rows[row]) };
  }
  return { row: 0, keys: [] };
}

function pressNamed(key) {
  if (kNamedKeys[key]) pressKey(kNamedKeys[key]);
  else typeText(key.toLowerCase());
}

function menuTeams() {
  const found = [];
  for (const row of rows) {
    for (const match of row.matchAll(/(?<!\S)(\d{1,2}) {3}([A-Z][A-Za-z. ]*?)(?= {2,}|\s*$)/g)) {
      if (Number(match[1]) >= 1 && Number(match[1]) <= 26) found.push({ number: match[1], name: match[2] });
    }
  }
  return found.sort((a, b) => a.number - b.number);
}

let partsShown = '';
function showScreenParts() {
  const parts = [];
  const teamsShown = teamProgram ? [] : menuTeams();
  if (teamProgram) {
    const games = rows.filter((row) => kGameRow.test(row)).map((row) => row.trim().replace(/\s+/g, ' '));
    if (games.length > 0) parts.push(['list', 'Games', games.map((game) => ['', game])]);
    parts.push(['keys', 'Keys', keyLine().keys.map(({ key, words }) => [key, words.join(' ')])]);
  } else if (teamsShown.length === 26 && cursor.visible) {
    parts.push(['keys', 'Teams', teamsShown.map(({ number, name }) => [`team:${number}`, `${number} ${name}`])]);
  } else {
    parts.push(['text', '', heard.filter(Boolean).map((row) => ['', row])]);
  }
  const signature = JSON.stringify(parts);
  if (signature === partsShown) return;
  partsShown = signature;
  screenParts.replaceChildren(...parts.map(([kind, label, items]) => {
    const list = document.createElement(kind === 'text' ? 'div' : 'ul');
    if (label) list.setAttribute('aria-label', label);
    for (const [key, text] of items) {
      const item = document.createElement(kind === 'text' ? 'p' : 'li');
      if (kind === 'keys') {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.press = key;
        // Chosen by a reader; not in the tab order, where nothing would show the focus.
        button.tabIndex = -1;
        button.textContent = text;
        item.append(button);
      } else {
        item.textContent = text;
      }
      list.append(item);
    }
    return list;
  }));
}

screenParts.addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button || ended) return;
  const press = button.dataset.press;
  if (press.startsWith('team:')) typeText(press.slice(5) + '\n');
  else pressNamed(press);
});

function hear() {
  hearTimer = null;
  const now = spokenRows(rows);
  const said = changesBetween(heard, now);
  heard = now;
  // The current game moved (Up, Down): its row, unless it is said already.
  const current = markedRow > 0 ? now[markedRow - 1] : '';
  if (markedRow !== heardMarked && current !== '' && !said.includes(current)) said.push(current);
  heardMarked = markedRow;
  if (said.length > 0) announcer.textContent = said.join('\n');
  showScreenParts();
}

function screenChanged() {
  if (hearTimer === null) hearTimer = setTimeout(hear, kSettleMs);
}

// ---- Addresses: ?team=ALE-BAL (or its number) opens that team's pages after the intro; the
// address and the title follow the team shown, and Back from a team's pages is the menu.

const kTitle = document.title;
let teamList = [];
let shownTeam = '';
const addressed = new URLSearchParams(window.location.search).get('team');
// The team asked for by the address, until the menu's entry first takes a number.
let openingTeam = addressed !== null;

function addressOf(team) {
  const query = new URLSearchParams(window.location.search);
  if (team) query.set('team', team);
  else query.delete('team');
  const search = query.toString();
  return window.location.pathname + (search ? '?' + search : '');
}

// The address opens the team from the menu, which Back then returns to.
if (openingTeam) history.replaceState(null, '', addressOf(''));

function openAsked() {
  openingTeam = false;
  const wanted = addressed.trim().toUpperCase();
  const index = /^\d+$/.test(wanted) ? Number(wanted) - 1
                                     : teamList.findIndex((team) => team.program === wanted);
  if (index >= 0 && index < teamList.length) typeText(`${index + 1}\n`);
}

function showAddress(name) {
  const team = teamList.find((entry) => entry.program === name);
  document.title = team ? `${team.name} (${team.program}), 1991: GAMEDAYS` : kTitle;
  if (name) {
    shownTeam = name;
    if (!history.state || history.state.team !== name) history.pushState({ team: name }, '', addressOf(name));
  } else if (shownTeam) {
    const left = shownTeam;
    shownTeam = '';
    // Ended by its own keys: its entry in the history goes, as Back would have taken it.
    if (history.state && history.state.team === left) history.back();
  }
}

window.addEventListener('popstate', (event) => {
  if (ended) return;
  const team = event.state && event.state.team;
  if (teamProgram && team !== shownTeam) {
    shownTeam = '';
    pressKey('Escape');
  } else if (!teamProgram && team && cursor.visible) {
    const index = teamList.findIndex((entry) => entry.program === team);
    if (index >= 0) typeText(`${index + 1}\n`);
  }
});

// ---- What the module calls

const gamedays = {
  present(pixels, width, height, text, row, column, visible, first, last, marked) {
    if (marked !== markedRow) {
      markedRow = marked;
      screenChanged();
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fitScreen();
    }
    context2d.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    if (!moduleShown) {
      moduleShown = true;
      loadingSign.hidden = true;
    }
    if (shownText !== text) {
      shownText = text;
      rows = text.split('\n');
      mirror.textContent = text;
      screenChanged();
    }
    if (visible && openingTeam) openAsked();
    const moved = row !== cursor.row || column !== cursor.column || visible !== cursor.visible ||
                  first !== cursor.first || last !== cursor.last;
    cursor = { row, column, visible, first, last };
    if (moved) placeCursor();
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

  // The audio clock stands still while the context sleeps: what is set on it meanwhile
  // sounds as it wakes, in the same order and lengths.
  audioTime() {
    return audio ? audio.context.currentTime : -1;
  },

  lookahead() {
    return document.hidden ? kHiddenLookahead : kLookahead;
  },

  setPitch(at, frequency) {
    if (!audio) return;
    setSound(at >= 0 ? at : audio.context.currentTime, frequency);
  },

  // After the tones, as heard.
  bell() {
    if (!audio) return;
    const now = audio.context.currentTime;
    const start = Number.isFinite(audio.silentFrom) ? Math.max(now, audio.silentFrom) : now;
    setSound(start, kBellHz);
    setSound(start + kBellSeconds, 0);
  },

  print(text) {
    printed.push(text);
    printout.hidden = false;
  },

  // A team program's pages are shown (a name) or the menu is back (empty).
  program(name) {
    teamProgram = name !== '';
    showTeamKeys();
    showAddress(name);
  },

  // The columns a team program's pages are laid out for.
  teamColumns() {
    return window.innerWidth < kPcDots && window.innerHeight > window.innerWidth ? kNarrowColumns : kWideColumns;
  },

  // The teams in menu order: a line each, the program's name and the team's, tab between.
  teams(list) {
    teamList = list.split('\n').filter(Boolean).map((line) => {
      const [program, name] = line.split('\t');
      return { program, name };
    });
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
    if (audio) setSound(audio.context.currentTime, 0);
    document.body.dataset.exitCode = String(code);
    startAgain.hidden = false;
    startAgain.focus();
  },
};

document.addEventListener('visibilitychange', () => {
  blink();
  wakeWait();
});
// A turned phone may want the team pages laid out anew: the program looks when it wakes.
window.addEventListener('resize', () => {
  fitScreen();
  wakeWait();
});
watchResolution();
startAgain.addEventListener('click', () => window.location.reload());
keypad.hidden = !isTouchDevice;
showTeamKeys();
fitScreen();
display.focus({ preventScroll: true });

// Keys and taps that came before this listened: the intro's key.
display.dataset.listening = '1';
if (Number(display.dataset.early || 0) > 0) pressKey('Enter');

// Imported now rather than with this file, so that the keys are listened to while it loads.
import('./gamedays.js').then(({ default: createGamedays }) => createGamedays({
  gamedays,
  printErr: (text) => console.error(text),
  onAbort: (what) => console.error('GAMEDAYS stopped: ' + what),
}));
