// The page end to end in headless Chromium: intro, menu, the Orioles' pages and back, the
// wrong entry with its four tones, 26.5 with its tone, 27 and "Start again"; the interruption
// keys; other keyboard layouts; a phone with touch; the sizes; the budgets while idle and
// with the print echo; and a table of key sequences run on the terminal program and the page
// alike. The screen is read from #screen-text and compared with the terminal tests' screens;
// the tones are read where the page sets them on the audio clock.
// Usage: node web_e2e.mjs  (GAMEDAYS_WEB_SITE, GAMEDAYS_NODE_MODULES, GAMEDAYS_CHROMIUM,
// GAMEDAYS_EXPECTED_SCREENS: the program that prints the expected screens as JSON,
// GAMEDAYS_TERMINAL_REPLAY and GAMEDAYS_BINARY: the replay program and the terminal program)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

import { findSite, launch, loadPuppeteer, openPage, serve, skip } from './browser.mjs';

const kTimeout = 5000;
const kColumns = 80;
const kRows = 25;
const kTimerInputHz = 1193182;
const kStepSeconds = 2048 / kTimerInputHz;

const site = findSite();
const browserParts = loadPuppeteer();
const expectedProgram = process.env.GAMEDAYS_EXPECTED_SCREENS;
if (!expectedProgram || !existsSync(expectedProgram)) skip('GAMEDAYS_EXPECTED_SCREENS names no program');
const expected = JSON.parse(execFileSync(expectedProgram, { encoding: 'utf8' }));

const padded = (text) => text.padEnd(kColumns, ' ');
const blank = padded('');

async function screenRows(page) {
  const text = await page.$eval('#screen-text', (element) => element.textContent);
  return text.split('\n');
}

// Waits until `holds(rows)` is true of the mirror's rows; fails with the screen shown.
async function waitForScreen(page, what, holds) {
  const deadline = Date.now() + kTimeout;
  let rows = [];
  while (Date.now() < deadline) {
    rows = await screenRows(page);
    if (rows.length === kRows && holds(rows)) return rows;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail(`${what} did not appear; the screen shows:\n${rows.join('\n')}`);
}

function rowsMatch(rows, firstRow, lines) {
  return lines.every((line, i) => rows[firstRow - 1 + i] === padded(line));
}

const isIntro = (rows) => rowsMatch(rows, expected.introFirstRow, expected.intro);
const isMenu = (rows) => rowsMatch(rows, 1, expected.menu);
const isPrompt = (rows, row = 24) => rows[row - 1].startsWith(expected.prompt);
const isWrongEntry = (rows) => rowsMatch(rows, expected.wrongEntryFirstRow, expected.wrongEntry);
const isClear = (rows) => rows.every((row) => row === blank);

async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// What the page sets on the audio clock, recorded by hooks on AudioParam: the oscillator's
// frequency and the level of its gain, each set or cancelled from a time on.
function hookAudio() {
  window.audioRecord = [];
  const kindOf = (param) => (param.defaultValue === 1 ? 'gain' : 'frequency');
  const set = AudioParam.prototype.setValueAtTime;
  AudioParam.prototype.setValueAtTime = function (value, time) {
    window.audioRecord.push({ kind: kindOf(this), value, time });
    return set.call(this, value, time);
  };
  const cancel = AudioParam.prototype.cancelScheduledValues;
  AudioParam.prototype.cancelScheduledValues = function (time) {
    window.audioRecord.push({ kind: kindOf(this), cancel: true, time });
    return cancel.call(this, time);
  };
}

// The tones as they will be heard: what stays scheduled once the cancellations are applied,
// as [{ hertz, start, end, record }], `record` the index of the setting that began it.
function heardTones(record) {
  const kept = [];
  record.forEach((entry, index) => {
    if (entry.cancel) {
      for (let k = kept.length - 1; k >= 0; --k) {
        if (kept[k].kind === entry.kind && kept[k].time >= entry.time) kept.splice(k, 1);
      }
    } else {
      kept.push({ ...entry, index });
    }
  });
  kept.sort((a, b) => a.time - b.time || a.index - b.index);
  const tones = [];
  let level = 0;
  let hertz = 0;
  let sounding = null;
  for (let k = 0; k < kept.length;) {
    const time = kept[k].time;
    let newPitch = false;
    let first = kept[k].index;
    for (; k < kept.length && kept[k].time === time; ++k) {
      if (kept[k].kind === 'gain') level = kept[k].value;
      else {
        hertz = kept[k].value;
        newPitch = true;
        first = kept[k].index;
      }
    }
    if (sounding && (level === 0 || newPitch)) {
      sounding.end = time;
      sounding = null;
    }
    if (level > 0 && !sounding) {
      sounding = { hertz, start: time, end: null, record: first };
      tones.push(sounding);
    }
  }
  return tones;
}

async function audioRecordLength(page) {
  return page.evaluate(() => window.audioRecord.length);
}

// The tones begun after record entry `from`, once `count` of them have ended.
async function tonesAfter(page, from, count) {
  const deadline = Date.now() + kTimeout;
  let tones = [];
  while (Date.now() < deadline) {
    const record = await page.evaluate(() => window.audioRecord);
    tones = heardTones(record).filter((tone) => tone.record >= from);
    if (tones.length >= count && tones.slice(0, count).every((tone) => tone.end !== null)) return tones;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.fail(`${count} tones did not end: ${JSON.stringify(tones)}`);
}

// Tones against `wanted` ([hertz, steps] pairs): each a whole number of steps long, each
// following the last without a gap.
function expectTones(tones, wanted) {
  assert.equal(tones.length, wanted.length, JSON.stringify(tones));
  wanted.forEach(([hertz, steps], k) => {
    const tone = tones[k];
    assert.equal(Math.round(tone.hertz), hertz, `pitch of tone ${k + 1}`);
    assert.ok(Math.abs(tone.end - tone.start - steps * kStepSeconds) < 1e-6,
              `tone ${k + 1} lasts ${(tone.end - tone.start) / kStepSeconds} steps, not ${steps}`);
    if (k > 0) assert.ok(Math.abs(tone.start - tones[k - 1].end) < 1e-9, `a gap before tone ${k + 1}`);
  });
}

// A fresh page at the menu, past the intro.
async function openAtMenu(browser) {
  const opened = await openPage(browser);
  await opened.page.evaluateOnNewDocument(hookAudio);
  await opened.page.goto(server.url);
  await waitForScreen(opened.page, 'the intro', isIntro);
  await opened.page.keyboard.press('Enter');
  await waitForScreen(opened.page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
  return opened;
}

// The printout's text, as the download link gives it once it is asked for.
async function printoutText(page) {
  if (await page.$eval('#printout', (link) => link.hidden)) return '';
  await page.focus('#printout');
  return page.$eval('#printout', async (link) => (await fetch(link.href)).text());
}

async function paste(page, text) {
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.getElementById('display').dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

async function withCtrl(page, code) {
  await page.keyboard.down('Control');
  await page.keyboard.press(code);
  await page.keyboard.up('Control');
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}\n${error.stack || error}`);
  }
}

const server = await serve(site);
const chromium = await launch(browserParts);
try {
  await check('intro, menu, Orioles, wrong entry, 26.5, 27 and Start again', async () => {
    const { page, errors } = await openPage(chromium.browser);
    await page.evaluateOnNewDocument(hookAudio);
    await page.goto(server.url);
    const intro = await waitForScreen(page, 'the intro', isIntro);
    assert.deepEqual([intro[0], intro[1], intro[23], intro[24]], [blank, blank, blank, blank]);

    await page.keyboard.press('KeyA');
    const menu = await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    assert.equal(menu[23].length, kColumns);

    await typeLine(page, '1');
    const orioles = await waitForScreen(page, "the Orioles' first game",
                                        (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    assert.ok(orioles.some((row) => row.includes('Baltimore Orioles')), orioles.join('\n'));
    await page.keyboard.press('PageDown');
    await waitForScreen(page, "the Orioles' second page",
                        (rows) => !rows.some((row) => row.includes(expected.oriolesFirstGame)) &&
                                  rows.some((row) => row.includes('Baltimore Orioles')));
    await page.keyboard.press('t');
    await waitForScreen(page, "the standings after the Orioles' second page",
                        (rows) => rows.some((row) => row.startsWith('Standings after ')) &&
                                  rows.some((row) => row.startsWith('>Baltimore Orioles')));
    await page.keyboard.press('s');
    await waitForScreen(page, "the Orioles' season page",
                        (rows) => rows.some((row) => row.startsWith('  Record      67-95, .414')));
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu after the team program', (rows) => isMenu(rows) && isPrompt(rows));

    let from = await audioRecordLength(page);
    await typeLine(page, '0');
    await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
    expectTones(await tonesAfter(page, from, 4), [[75, 99], [200, 99], [75, 99], [200, 99]]);

    await page.keyboard.press('Space');
    await waitForScreen(page, 'the menu after the wrong entry', (rows) => isMenu(rows) && isPrompt(rows));
    // A second 26.5 while the first still sounds: a tone of its own, right after the first.
    from = await audioRecordLength(page);
    // Pasted, so that each line comes at once, however slowly the keys would be typed.
    await paste(page, '26.5\n');
    await new Promise((resolve) => setTimeout(resolve, 30));
    await paste(page, '26.5\n');
    await waitForScreen(page, 'the prompt twice again', (rows) => isPrompt(rows, 24) && isPrompt(rows, 23) &&
                                                                  isPrompt(rows, 22));
    expectTones(await tonesAfter(page, from, 2), [[175, 66], [175, 66]]);

    // Up is refused at the prompt with the bell, which waits for the tone as heard.
    await new Promise((resolve) => setTimeout(resolve, 300));
    from = await audioRecordLength(page);
    await typeLine(page, '26.5');
    await page.keyboard.press('ArrowUp');
    const [tone, bell] = await tonesAfter(page, from, 2);
    expectTones([tone], [[175, 66]]);
    assert.equal(Math.round(bell.hertz), 800, JSON.stringify(bell));
    assert.ok(bell.start >= tone.end - 1e-9, `the bell began ${(tone.end - bell.start) * 1000} ms before the tone ended`);

    await page.keyboard.press('Backspace');
    await typeLine(page, '27');
    await waitForScreen(page, 'the cleared screen', isClear);
    await page.waitForSelector('#start-again:not([hidden])', { timeout: kTimeout });
    assert.equal(await page.$eval('body', (body) => body.dataset.exitCode), '0');
    await page.click('#start-again');
    await waitForScreen(page, 'the intro after Start again', isIntro);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('Ctrl+\\ is Break; a key then returns to the system', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    await withCtrl(page, 'Backslash');
    await waitForScreen(page, 'the Break report', (rows) => rows.some((row) => row.includes('*Break*')) &&
                                                           rows.some((row) => row.startsWith('Hit any key to return to system')));
    await page.keyboard.press('KeyQ');
    await page.waitForSelector('#start-again:not([hidden])', { timeout: kTimeout });
    assert.equal(await page.$eval('body', (body) => body.dataset.exitCode), '0');
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('Ctrl+] pauses until a key, also when Ctrl is let go first; Ctrl+^ echoes to a printout', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    await withCtrl(page, 'BracketRight');
    await page.keyboard.press('Digit5');  // ends the pause and is taken by it
    await page.keyboard.press('Digit7');
    await waitForScreen(page, 'the 7 typed after the pause', (rows) => rows[23] === padded(expected.prompt + '7'));
    // As a PC's Pause: letting go of Ctrl and then of ] does not end it; the next key does.
    await page.keyboard.down('Control');
    await page.keyboard.down('BracketRight');
    await page.keyboard.up('Control');
    await page.keyboard.up('BracketRight');
    await page.keyboard.press('Digit8');
    await page.keyboard.press('Digit9');
    await waitForScreen(page, 'the 9 typed after the second pause', (rows) => rows[23] === padded(expected.prompt + '79'));
    assert.equal(await page.$eval('#printout', (link) => link.hidden), true);

    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Digit6');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await typeLine(page, '27');
    await page.waitForSelector('#printout:not([hidden])', { timeout: kTimeout });
    const printed = await printoutText(page);
    assert.ok(printed.includes('27'), JSON.stringify(printed));
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('with the print echo on, a menu redraw takes under 50 ms', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    await withCtrl(page, 'Digit6');
    await page.evaluate(() => {
      window.redraws = [];
      let pressed = 0;
      document.addEventListener('keydown', () => { pressed = performance.now(); }, true);
      new MutationObserver(() => {
        if (document.getElementById('screen-text').textContent.includes('G A M E')) {
          window.redraws.push(performance.now() - pressed);
        }
      }).observe(document.getElementById('screen-text'), { childList: true, characterData: true, subtree: true });
    });
    for (let redraw = 0; redraw < 7; ++redraw) {
      await typeLine(page, '0');
      await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
      await page.keyboard.press('Space');
      await waitForScreen(page, 'the menu again', (rows) => isMenu(rows) && isPrompt(rows));
    }
    const times = (await page.evaluate(() => window.redraws)).sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    console.log(`     menu redraws with the echo on: median ${median.toFixed(1)} ms of ${times.map((t) => t.toFixed(1)).join(', ')}`);
    assert.ok(median < 50, `median ${median} ms`);
    const printed = await printoutText(page);
    assert.ok(printed.split('G A M E').length - 1 >= 7, 'every redraw is in the printout');
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('in a hidden page the tones run far ahead and stay one run on exact steps', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    // What the page reads to choose its look-ahead; a hidden tab's timers come a second apart.
    await page.evaluate(() => Object.defineProperty(document, 'hidden', { get: () => true }));
    const from = await audioRecordLength(page);
    await typeLine(page, '28');
    await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
    expectTones(await tonesAfter(page, from, 4), [[75, 99], [200, 99], [75, 99], [200, 99]]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('French and German layouts type their characters; their chords', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    const cdp = await page.createCDPSession();
    const kCtrl = 2;
    const kShift = 8;
    async function key(type, code, keyText, modifiers = 0) {
      const text = type === 'keyDown' && keyText.length === 1 && !(modifiers & kCtrl) ? keyText : undefined;
      await cdp.send('Input.dispatchKeyEvent', { type, code, key: keyText, modifiers, text });
    }
    async function tap(code, keyText, modifiers = 0) {
      await key('keyDown', code, keyText, modifiers);
      await key('keyUp', code, keyText, modifiers);
    }
    // French: the digits are shifted; Shift+& is 1, Shift+é is 2.
    await tap('Digit1', '1', kShift);
    await tap('Digit2', '2', kShift);
    await waitForScreen(page, '12 on AZERTY', (rows) => rows[23] === padded(expected.prompt + '12'));
    await tap('Backspace', 'Backspace');
    await tap('Enter', 'Enter');
    await waitForScreen(page, "the Orioles' page", (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    await tap('KeyA', 'q');  // where a US Q is an A
    await waitForScreen(page, 'the menu after q', (rows) => isMenu(rows) && isPrompt(rows));
    // German: minus where the US slash is, Y and Z swapped.
    await tap('Slash', '-');
    await tap('KeyZ', 'y');
    await waitForScreen(page, '-y on a German layout', (rows) => rows[23] === padded(expected.prompt + '-y'));
    // French Ctrl+Digit5 (the key showing "(") is Pause, Ctrl let go first; the next key ends it.
    await key('keyDown', 'ControlLeft', 'Control', kCtrl);
    await key('keyDown', 'Digit5', '(', kCtrl);
    await key('keyUp', 'ControlLeft', 'Control', 0);
    await key('keyUp', 'Digit5', '(', 0);
    await tap('KeyX', 'x');
    await tap('Digit3', '3', kShift);
    await waitForScreen(page, 'the 3 after the pause', (rows) => rows[23] === padded(expected.prompt + '-y3'));
    // German Ctrl+# (where the US backslash is) is Break.
    await key('keyDown', 'ControlLeft', 'Control', kCtrl);
    await tap('Backslash', '#', kCtrl);
    await key('keyUp', 'ControlLeft', 'Control', 0);
    await waitForScreen(page, 'the Break report', (rows) => rows.some((row) => row.includes('*Break*')));
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check("the browser's own keys stay the browser's; a paste types its text; Alt+T is Ctrl+T", async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    const prevented = await page.evaluate(() => {
      const chords = [['r', 'KeyR', true], ['l', 'KeyL', true], ['f', 'KeyF', true], ['p', 'KeyP', true],
                      ['s', 'KeyS', true], ['d', 'KeyD', true], ['=', 'Equal', true], ['-', 'Minus', true],
                      ['0', 'Digit0', true], ['ArrowLeft', 'ArrowLeft', false], ['7', 'Digit7', false]];
      return chords.map(([key, code, ctrl]) => {
        const event = new KeyboardEvent('keydown', { key, code, ctrlKey: ctrl, altKey: !ctrl,
                                                     bubbles: true, cancelable: true });
        document.getElementById('display').dispatchEvent(event);
        return `${ctrl ? 'Ctrl' : 'Alt'}+${key} ${event.defaultPrevented}`;
      });
    });
    // Only the plain Alt+7, a key of the program's, is taken from the browser.
    assert.deepEqual(prevented.filter((entry) => entry.endsWith('true')), ['Alt+7 true']);
    await paste(page, '2\r\n');
    await waitForScreen(page, "the Red Sox' page after the paste", (rows) => rows.some((row) => row.includes('Boston Red Sox')) && !isMenu(rows));
    await page.keyboard.press('KeyQ');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyT');
    await page.keyboard.up('Alt');
    await waitForScreen(page, 'the function-key line', (rows) => rows[24].startsWith('1       2       3'));
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('a phone: taps, the keypad, the screen across the width', async () => {
    const { page, errors } = await openPage(chromium.browser);
    await page.emulate({ viewport: { width: 375, height: 667, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
                         userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
    await page.goto(server.url);
    await waitForScreen(page, 'the intro', isIntro);
    assert.equal(await page.$eval('#keypad', (keypad) => keypad.hidden), false);
    const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
    assert.ok(box.left >= 0 && box.right <= 375 && box.width >= 300, JSON.stringify(box));
    const cell = { width: box.width / kColumns, height: box.height / kRows };
    const tapCell = (row, column) => page.touchscreen.tap(box.left + (column - 0.5) * cell.width,
                                                          box.top + (row - 0.5) * cell.height);
    await tapCell(12, 40);
    await waitForScreen(page, 'the menu after a tap', (rows) => isMenu(rows) && isPrompt(rows));
    const text = await page.$eval('#screen-text', (element) => element.textContent);
    await tapCell(7, 20);  // Baltimore Orioles
    await waitForScreen(page, "the Orioles' page", (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    assert.equal(await page.$eval('#keypad [data-code=PageDown]', (button) => button.hidden), false);
    // The team pages' own keys: the keys' page and back, the standings and back, a game on.
    await page.tap('#keypad [data-key="?"]');
    await waitForScreen(page, "the keys' page", (rows) => rows[0].includes('1991 Keys'));
    await page.tap('#keypad [data-key="s"]');
    await waitForScreen(page, "the Orioles' page after the keys", (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    await page.tap('#keypad [data-key="t"]');
    await waitForScreen(page, 'the standings by touch', (rows) => rows.some((row) => row.startsWith('Standings after ')));
    await page.tap('#keypad [data-key="t"]');
    await page.tap('#keypad [data-code=ArrowDown]');
    await page.tap('#keypad [data-key="d"]');
    await waitForScreen(page, 'the date asked by touch', (rows) => rows[24].startsWith('Date:'));
    await page.tap('#keypad [data-code=Escape]');
    await waitForScreen(page, 'the question dropped', (rows) => rows[24].includes('? Help'));
    await page.tap('#keypad [data-code=Escape]');
    await waitForScreen(page, 'the menu after Esc', (rows) => isMenu(rows) && isPrompt(rows));
    assert.equal(await page.$eval('#screen-text', (element) => element.textContent), text, 'the keypad changed the screen');
    await page.tap('#keypad [data-key="2"]');
    await page.tap('#keypad [data-key="7"]');
    await page.tap('#keypad [data-code=Enter]');
    await waitForScreen(page, 'the cleared screen', isClear);
    assert.equal(await page.$eval('body', (body) => body.dataset.exitCode), '0');
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('at every size and resolution the screen is whole and in sight', async () => {
    const { page, errors } = await openPage(chromium.browser);
    await page.goto(server.url);
    await waitForScreen(page, 'the intro', isIntro);
    const cdp = await page.createCDPSession();
    const table = [];
    for (const [width, height] of [[320, 480], [375, 667], [600, 500], [656, 700], [800, 600], [1280, 800], [1920, 1080]]) {
      for (const ratio of [1, 1.25, 1.5, 2, 3]) {
        await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
        // The emulation tells the page of a new resolution by neither event: the page is told.
        await new Promise((resolve) => setTimeout(resolve, 50));
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
          window.dispatchEvent(new Event('resize'));
          requestAnimationFrame(resolve);
        })));
        const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
        const perFontPixel = box.width * ratio / 640;
        table.push({ width, height, ratio, left: box.left, right: box.right, perFontPixel });
      }
    }
    console.log('     size       dpr   left   right  device px per font px');
    for (const row of table) {
      console.log(`     ${`${row.width}x${row.height}`.padEnd(10)} ${String(row.ratio).padEnd(5)} ${row.left.toFixed(1).padStart(5)} ${row.right.toFixed(1).padStart(7)}  ${row.perFontPixel.toFixed(3)}`);
    }
    for (const { width, height, ratio, left, right, perFontPixel } of table) {
      assert.ok(left >= 0 && right <= width + 1e-6, `cut off at ${width}x${height} @${ratio}`);
      // Where whole device pixels would leave it below the PC's 640 dots in CSS pixels (a
      // phone), the screen may fill the room instead; otherwise it is sharp.
      if (perFontPixel >= 1 && Math.floor(perFontPixel) * 640 / ratio >= 640) assert.ok(Math.abs(perFontPixel - Math.round(perFontPixel)) < 1e-3, `not whole at ${width}x${height} @${ratio}`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('idle at the menu: few style recalculations, little CPU, no globals, a quiet reader', async () => {
    const blankPage = await chromium.browser.newPage();
    await blankPage.goto(`${server.url}page.css`);  // the same origin, without the module
    const blankGlobals = await blankPage.evaluate(() => Object.keys(window));
    await blankPage.close();
    const { page, errors } = await openAtMenu(chromium.browser);
    const added = await page.evaluate((known) => Object.keys(window).filter((name) => !known.includes(name) &&
                                                                             name !== 'audioRecord'), blankGlobals);
    assert.deepEqual(added, [], 'globals on window');
    await page.keyboard.press('Digit5');
    await waitForScreen(page, 'the 5', (rows) => rows[23] === padded(expected.prompt + '5'));
    assert.equal(await page.$eval('#announce', (element) => element.textContent), '5');
    assert.equal(await page.$eval('#display', (element) => element.getAttribute('role')), 'application');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'display');
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const before = await metrics();
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const after = await metrics();
    const recalcs = after.RecalcStyleCount - before.RecalcStyleCount;
    const busy = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
    console.log(`     idle 2 s at the menu: ${recalcs} style recalculations, ${(busy * 100).toFixed(2)}% of a core`);
    assert.ok(recalcs < 10, `${recalcs} style recalculations`);
    assert.ok(busy < 0.03, `${busy * 100}% of a core`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('keys the table does not know are ignored; a reload starts over', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    const cdp = await page.createCDPSession();
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'Lang1', key: 'HangulMode' });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'Lang1', key: 'HangulMode' });
    await page.keyboard.press('MetaLeft');
    await page.keyboard.type('4');
    await waitForScreen(page, 'the 4 alone', (rows) => rows[23] === padded(expected.prompt + '4'));
    await page.reload();
    await waitForScreen(page, 'the intro after the reload', isIntro);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('the same keys give the same screens, cursor, exit code and printout as on the terminal', async () => {
    const replay = process.env.GAMEDAYS_TERMINAL_REPLAY;
    const program = process.env.GAMEDAYS_BINARY;
    if (!replay || !existsSync(replay) || !program || !existsSync(program)) {
      console.log('     (no terminal program to compare with: GAMEDAYS_TERMINAL_REPLAY, GAMEDAYS_BINARY)');
      return;
    }
    const sequences = [
      'x 27<Enter>',
      'x 1<Enter>',
      'x 1<Enter> <PgDn> <PgDn> <PgUp>',
      'x 1<Enter> q',
      'x 1<Enter> <Down> <Down> <PgDn> <Up>',
      'x 1<Enter> D10/6 <Enter> d10/27<Enter> t',
      'x 1<Enter> /Detroit<Enter> n N',
      'x 1<Enter> ? <Space> h',
      'x 11<Enter> G <Home> <End>',
      'x 0<Enter>',
      'x 0<Enter> <Space>',
      'x 26.5<Enter>',
      'x 123<Home><Del><End><Backspace>4',
      'x <Ctrl+T>',
      'x 1.5<Enter>',
      'x 3e1<Enter> k',
      'x <Break> k',
      'x <Pause> 5 7',
      'x <Echo> 12<Backspace> 27<Enter>',
    ];
    const terminal = JSON.parse(execFileSync(replay, [program, ...sequences], { encoding: 'utf8', timeout: 120000 }));
    // The page's keys for each step key; Ctrl+T is Alt+T there.
    const pageKeys = {
      Enter: ['Enter'], Esc: ['Escape'], Space: ['Space'], PgDn: ['PageDown'], PgUp: ['PageUp'], Up: ['ArrowUp'], Down: ['ArrowDown'],
      Home: ['Home'], End: ['End'], Left: ['ArrowLeft'], Del: ['Delete'], Backspace: ['Backspace'],
      'Ctrl+T': ['Alt', 'KeyT'], Break: ['Control', 'Backslash'], Pause: ['Control', 'BracketRight'],
      Echo: ['Control', 'Digit6'],
    };
    const settle = async (page) => {
      let last = null;
      for (;;) {
        await new Promise((resolve) => setTimeout(resolve, 150));
        const now = await page.$eval('#screen-text', (element) => element.textContent);
        if (now === last) return;
        last = now;
      }
    };
    console.log('     rows cursor exit printout');
    const differences = [];
    for (const wanted of terminal) {
      const { page, errors } = await openPage(chromium.browser);
      await page.goto(server.url);
      await waitForScreen(page, 'the intro', isIntro);
      for (const step of wanted.sequence.split(' ')) {
        for (const [, name, character] of step.matchAll(/<([^>]+)>|(.)/g)) {
          if (character) {
            await page.keyboard.type(character);
          } else {
            const chord = pageKeys[name];
            for (const part of chord.slice(0, -1)) await page.keyboard.down(part);
            await page.keyboard.press(chord[chord.length - 1]);
            for (const part of chord.slice(0, -1).reverse()) await page.keyboard.up(part);
          }
          await new Promise((resolve) => setTimeout(resolve, 40));
        }
        await settle(page);
      }
      const seen = await page.evaluate(() => {
        const cursor = document.getElementById('cursor');
        const code = document.body.dataset.exitCode;
        return { rows: document.getElementById('screen-text').textContent.split('\n'),
                 cursor: { row: Number(cursor.dataset.row), column: Number(cursor.dataset.column), visible: !cursor.hidden },
                 exit: code === undefined ? null : Number(code) };
      });
      seen.printout = await printoutText(page);
      const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
      // A program that has ended shows no cursor of its own on the page; the shell has it.
      const cursorSame = wanted.exit !== null || same(seen.cursor, wanted.cursor);
      const result = [same(seen.rows, wanted.rows), cursorSame, seen.exit === wanted.exit, seen.printout === wanted.printout];
      console.log(`     ${result.map((ok) => (ok ? 'same' : 'DIFF')).join(' ')}  ${wanted.sequence}`);
      if (!result.every(Boolean)) differences.push({ sequence: wanted.sequence, terminal: wanted, page: seen });
      differences.push(...errors.map((error) => ({ sequence: wanted.sequence, error })));
      await page.close();
    }
    assert.deepEqual(differences, [], JSON.stringify(differences, null, 1));
  });
} finally {
  await chromium.close();
  server.close();
}

const failed = results.filter((result) => !result.ok).length;
console.log(`${results.length - failed} of ${results.length} passed`);
process.exit(failed === 0 ? 0 : 1);
