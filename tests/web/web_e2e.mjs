// The page end to end in headless Chromium: intro, menu, the Orioles' pages and back, the
// wrong entry with its four tones, 26.5 with its tone, 27 and "Start again"; the interruption
// keys; other keyboard layouts; a phone with touch; the sizes; the budgets while idle and
// with the print echo; and a table of key sequences run on the terminal program and the page
// alike. The screen is read from #screen-text and compared with the terminal tests' screens;
// the tones are read where the page sets them on the audio clock.
// Usage: node web_e2e.mjs  (GAMEDAYS_WEB_ONLY: run only the checks whose name begins so;
// GAMEDAYS_WEB_SITE, GAMEDAYS_NODE_MODULES, GAMEDAYS_CHROMIUM,
// GAMEDAYS_EXPECTED_SCREENS: the program that prints the expected screens as JSON,
// GAMEDAYS_TERMINAL_REPLAY and GAMEDAYS_BINARY: the replay program and the terminal program)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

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

// Phones in both orientations and a tablet, as they report themselves.
const mobile = (width, height, deviceScaleFactor) => ({
  viewport: { width, height, deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: width > height },
  userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
});
const kDevices = {
  'iPhone SE': mobile(375, 667, 2),
  'iPhone SE landscape': mobile(667, 375, 2),
  'Pixel 7': mobile(412, 915, 2.625),
  'Pixel 7 landscape': mobile(915, 412, 2.625),
  'tablet': mobile(810, 1080, 2),
};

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
  // The page's audio contexts, for their state.
  window.audioRecord.contexts = [];
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...options) {
      super(...options);
      window.audioRecord.contexts.push(this);
    }
  };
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

// The screen's box once the page is `width`x`height` CSS pixels at `ratio` device pixels to one.
async function screenBoxAt(page, cdp, width, height, ratio) {
  await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
  // The emulation tells the page of a new resolution by neither event: the page is told.
  await new Promise((resolve) => setTimeout(resolve, 50));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
    window.dispatchEvent(new Event('resize'));
    requestAnimationFrame(resolve);
  })));
  return page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
}

// A fresh page on `device` (one of kDevices), at the intro.
async function openIntroOn(browser, device) {
  const opened = await openPage(browser);
  await opened.page.emulate(device);
  await opened.page.goto(server.url);
  await waitForScreen(opened.page, 'the intro', isIntro);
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

// The cursor as the eye sees it: the font pixels of its cell lit in a screenshot of the page
// but dark on the screen's canvas. It blinks, so a lit cursor is looked for over a while.
async function cursorPixelsSeen(page, lookMs = 800) {
  const deadline = Date.now() + lookMs;
  let most = 0;
  do {
    const shot = await page.screenshot({ encoding: 'base64' });
    most = Math.max(most, await page.evaluate(async (png) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const shotContext = new OffscreenCanvas(image.width, image.height).getContext('2d');
      shotContext.drawImage(image, 0, 0);
      const screen = document.getElementById('screen');
      const cursor = document.getElementById('cursor');
      const box = screen.getBoundingClientRect();
      const ratio = image.width / window.innerWidth;
      const scale = box.width / screen.width;
      const left = (Number(cursor.dataset.column) - 1) * 8;
      const top = (Number(cursor.dataset.row) - 1) * 16;
      const cell = screen.getContext('2d').getImageData(left, top, 8, 16).data;
      const bright = (data, at) => data[at] + data[at + 1] + data[at + 2] > 300;
      let lit = 0;
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 8; ++x) {
          const seen = shotContext.getImageData(Math.floor((box.left + (left + x + 0.5) * scale) * ratio),
                                                Math.floor((box.top + (top + y + 0.5) * scale) * ratio), 1, 1).data;
          if (bright(seen, 0) && !bright(cell, (y * 8 + x) * 4)) ++lit;
        }
      }
      return lit;
    }, shot));
  } while (most === 0 && Date.now() < deadline);
  return most;
}

// Downloads are kept in a folder of their own; `downloaded()` waits for the next one's text.
async function watchDownloads(browser) {
  const folder = mkdtempSync(path.join(tmpdir(), 'gamedays-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  const done = [];
  let waiting = null;
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'completed') return;
    done.push(readFileSync(path.join(folder, event.guid), 'utf8'));
    if (waiting) waiting();
  });
  return {
    count: () => done.length,
    async next(from, what) {
      const deadline = Date.now() + kTimeout;
      while (done.length <= from) {
        if (Date.now() > deadline) assert.fail(`no download after ${what}`);
        await new Promise((resolve) => { waiting = resolve; setTimeout(resolve, 50); });
      }
      return done[from];
    },
    async close() {
      await cdp.detach();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

const results = [];
const only = process.env.GAMEDAYS_WEB_ONLY;
async function check(name, body) {
  if (only && !name.startsWith(only)) return;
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

  await check('the cursor is seen on the screens that show one, and only there', async () => {
    const { page, errors } = await openPage(chromium.browser);
    await page.goto(server.url);
    const seen = [];
    const expectCursor = async (screen, shown) => {
      const lit = await cursorPixelsSeen(page, shown ? 800 : 600);
      seen.push(`${screen} ${lit}`);
      assert.equal(lit > 0, shown, `${screen}: ${lit} cursor pixels lit`);
    };
    await waitForScreen(page, 'the intro', isIntro);
    await expectCursor('intro', false);
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    await expectCursor('menu', true);
    await typeLine(page, '1');
    await waitForScreen(page, "the Orioles' page", (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    await expectCursor('team page', false);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    await typeLine(page, '0');
    await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
    await expectCursor('wrong entry', false);
    await page.keyboard.press('Space');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    await typeLine(page, '26.5');
    await waitForScreen(page, 'the prompt again', (rows) => isPrompt(rows, 23) && isPrompt(rows, 24));
    await expectCursor('after 26.5', true);
    await typeLine(page, '27');
    await waitForScreen(page, 'the cleared screen', isClear);
    await expectCursor('after 27', false);
    console.log(`     cursor pixels lit: ${seen.join(', ')}`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('the printout downloads at one click, one tap and by keyboard after Ctrl+F6', async () => {
    const downloads = await watchDownloads(chromium.browser);
    try {
      const { page, errors } = await openAtMenu(chromium.browser);
      await withCtrl(page, 'Digit6');
      await typeLine(page, '0');
      await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
      await page.waitForSelector('#printout:not([hidden])', { timeout: kTimeout });
      const printed = await printoutText(page);
      assert.ok(printed.length > 0);
      await page.focus('#display');
      let from = downloads.count();
      await page.click('#printout');
      assert.equal(await downloads.next(from, 'one click'), printed);
      // Back in the screen after the click; Ctrl+F6 leaves it, Tab reaches the link.
      await page.waitForFunction(() => document.activeElement.id === 'display', { timeout: kTimeout });
      await page.keyboard.press('Space');
      await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
      await page.keyboard.press('Tab');
      await waitForScreen(page, 'the Tab at the prompt', (rows) => rows[23].trimEnd() === expected.prompt.trimEnd() || rows[23].startsWith(expected.prompt));
      assert.equal(await page.evaluate(() => document.activeElement.id), 'display', 'Tab left the screen');
      await withCtrl(page, 'F6');
      let focused = await page.evaluate(() => document.activeElement.id);
      if (focused !== 'printout') {
        await page.keyboard.press('Tab');
        focused = await page.evaluate(() => document.activeElement.id);
      }
      assert.equal(focused, 'printout');
      from = downloads.count();
      await page.keyboard.press('Enter');
      assert.ok((await downloads.next(from, 'Enter on the link')).startsWith(printed));
      assert.deepEqual(errors, []);
      await page.close();

      // A phone with a keyboard attached switches the echo; the link is tapped once.
      const phone = await openIntroOn(chromium.browser, kDevices['iPhone SE']);
      await phone.page.keyboard.press('Enter');
      await waitForScreen(phone.page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
      await withCtrl(phone.page, 'Digit6');
      await typeLine(phone.page, '0');
      await phone.page.waitForSelector('#printout:not([hidden])', { timeout: kTimeout });
      from = downloads.count();
      await phone.page.tap('#printout');
      assert.equal(await downloads.next(from, 'one tap'), await printoutText(phone.page));
      assert.deepEqual(phone.errors, []);
      await phone.page.close();
    } finally {
      await downloads.close();
    }
  });

  await check('the first view: the intro drawn from the HTML as the module draws it; a sign for a key meanwhile', async () => {
    const screenPixels = (page) => page.$eval('#screen', (canvas) => canvas.toDataURL());
    const normal = await openPage(chromium.browser);
    await normal.page.goto(server.url);
    await waitForScreen(normal.page, 'the intro', isIntro);
    await normal.page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: kTimeout });
    await new Promise((resolve) => setTimeout(resolve, 200));
    const drawn = await screenPixels(normal.page);
    await normal.page.close();

    // The module held back: the HTML alone shows the intro, the same pixels.
    const { page, errors } = await openPage(chromium.browser);
    await page.setRequestInterception(true);
    const held = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/gamedays.js')) held.push(request);
      else request.continue();
    });
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    await waitForScreen(page, 'the intro without the module', isIntro);
    assert.equal(await screenPixels(page), drawn, 'the first view differs from the module\'s intro');
    assert.equal(await page.$eval('#loading', (sign) => sign.hidden), true);
    await page.keyboard.press('KeyA');
    assert.equal(await page.$eval('#loading', (sign) => sign.hidden), false, 'no sign while the module loads');
    while (held.length === 0) await new Promise((resolve) => setTimeout(resolve, 20));
    held[0].continue();
    // The key pressed meanwhile is the intro's key.
    await waitForScreen(page, 'the menu after the early key', (rows) => isMenu(rows) && isPrompt(rows));
    assert.equal(await page.$eval('#loading', (sign) => sign.hidden), true);
    assert.deepEqual(errors, []);
    await page.close();

    // page.js itself held back: a tap then is kept by the HTML's own script for the intro.
    const early = await openPage(chromium.browser);
    await early.page.setRequestInterception(true);
    const heldPage = [];
    early.page.on('request', (request) => {
      if (request.url().endsWith('/page.js')) heldPage.push(request);
      else request.continue();
    });
    // The document is not loaded while a module script of it is held: not waited for.
    const loaded = early.page.goto(server.url, { waitUntil: 'load' });
    while (heldPage.length === 0) await new Promise((resolve) => setTimeout(resolve, 20));
    await waitForScreen(early.page, 'the intro without page.js', isIntro);
    await early.page.click('#display');
    assert.equal(await early.page.$eval('#loading', (sign) => sign.hidden), false, 'no sign before page.js');
    heldPage[0].continue();
    await loaded;
    await waitForScreen(early.page, 'the menu after the tap before page.js', (rows) => isMenu(rows) && isPrompt(rows));
    assert.deepEqual(early.errors, []);
    await early.page.close();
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

  await check('every documented chord on AZERTY, QWERTZ and Dvorak; keypad digits with Num Lock off', async () => {
    // [layout, the key a chord's place shows: Digit4, Digit5, Digit6, Shift+Digit6, Backslash, BracketRight]
    const layouts = [
      ['AZERTY', { Digit4: "'", Digit5: '(', Digit6: '-', ShiftDigit6: '6', Backslash: '*', BracketRight: '$' }],
      ['QWERTZ', { Digit4: '4', Digit5: '5', Digit6: '6', ShiftDigit6: '&', Backslash: '#', BracketRight: '+' }],
      ['Dvorak', { Digit4: '4', Digit5: '5', Digit6: '6', ShiftDigit6: '^', Backslash: '\\', BracketRight: '=' }],
    ];
    const kCtrl = 2;
    const kShift = 8;
    const table = [];
    for (const [layout, shows] of layouts) {
      const chord = async (cdp, code, shift = false) => {
        const modifiers = kCtrl | (shift ? kShift : 0);
        const key = shows[(shift ? 'Shift' : '') + code];
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'ControlLeft', key: 'Control', modifiers: kCtrl });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code, key, modifiers });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, modifiers });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'ControlLeft', key: 'Control', modifiers: 0 });
      };
      const digit = (cdp, code, key) => cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code, key, text: key })
        .then(() => cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key }));
      // Pause by both chords, each ended by a key it takes; the keypad's digits then type.
      {
        const { page, errors } = await openAtMenu(chromium.browser);
        const cdp = await page.createCDPSession();
        await chord(cdp, 'Digit5');
        await digit(cdp, 'Digit8', '8');
        await chord(cdp, 'BracketRight');
        await digit(cdp, 'Digit9', '9');
        await digit(cdp, 'Numpad9', '9');
        await digit(cdp, 'Numpad1', '1');
        await waitForScreen(page, `91 after two pauses on ${layout}`, (rows) => rows[23] === padded(expected.prompt + '91'));
        table.push(`${layout} Ctrl+5 Ctrl+] pause, Numpad digits`);
        // The echo on by Ctrl+6 (the line goes to the printer at its Enter), off by Ctrl+^.
        await chord(cdp, 'Digit6');
        await page.keyboard.press('Enter');
        await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
        await page.waitForSelector('#printout:not([hidden])', { timeout: kTimeout });
        assert.ok((await printoutText(page)).startsWith('91'), `the echo on ${layout}`);
        await page.focus('#display');
        await page.keyboard.press('Space');
        await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
        await chord(cdp, 'Digit6', true);
        const printed = await printoutText(page);
        await page.focus('#display');
        await typeLine(page, '34');
        await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
        assert.equal(await printoutText(page), printed, `the echo still on after Ctrl+^ on ${layout}`);
        table.push(`${layout} Ctrl+6 on, Ctrl+^ off`);
        assert.deepEqual(errors, []);
        await page.close();
      }
      for (const code of ['Digit4', 'Backslash']) {
        const { page, errors } = await openAtMenu(chromium.browser);
        await chord(await page.createCDPSession(), code);
        await waitForScreen(page, `Break by ${code} on ${layout}`, (rows) => rows.some((row) => row.includes('*Break*')));
        table.push(`${layout} Ctrl+${shows[code]} (${code}) Break`);
        assert.deepEqual(errors, []);
        await page.close();
      }
    }
    console.log(`     ${table.join('\n     ')}`);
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
    // Upright and narrow: the team's pages in their 40-column layout.
    await page.waitForFunction(() => document.getElementById('screen-text').textContent.split('\n')[0].length === 40 &&
                                     document.getElementById('screen-text').textContent.includes('Baltimore Orioles'), { timeout: kTimeout });
    assert.equal(await page.$eval('#keypad [data-code=PageDown]', (button) => button.hidden), false);
    // The team pages' own keys: the keys' page and back, the standings and back, a game on.
    await page.tap('#keypad [data-key="?"]');
    await waitForScreen(page, "the keys' page", (rows) => rows[0].includes('1991 Keys'));
    await page.tap('#keypad [data-key="s"]');
    // On 40 columns, the phone being upright.
    await waitForScreen(page, "the Orioles' page after the keys", (rows) => rows.some((row) => row.startsWith('Mon   4/8 vs CWS D L 1-9')));
    await page.tap('#keypad [data-key="t"]');
    await waitForScreen(page, 'the standings by touch', (rows) => rows[0].endsWith('1991 Standings'));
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
        const box = await screenBoxAt(page, cdp, width, height, ratio);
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

  await check('?team=ALE-BAL opens the Orioles after the intro; the title names the team; Back is the menu', async () => {
    const { page, errors } = await openPage(chromium.browser);
    await page.goto(`${server.url}?team=ALE-BAL&NO87=`);
    await waitForScreen(page, 'the intro', isIntro);
    assert.equal(await page.$eval('h1', (h1) => h1.textContent), 'GAMEDAYS: the 1991 Major League Baseball schedule');
    await page.keyboard.press('Enter');
    await waitForScreen(page, "the Orioles' page", (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    assert.match(await page.title(), /^Baltimore Orioles/);
    assert.equal(new URL(page.url()).search, '?NO87=&team=ALE-BAL');
    await page.goBack();
    await waitForScreen(page, 'the menu after Back', (rows) => isMenu(rows) && isPrompt(rows));
    assert.equal(new URL(page.url()).search, '?NO87=');
    assert.doesNotMatch(await page.title(), /Orioles/);
    // A team chosen at the menu gets its address too; its own Esc takes it back.
    await typeLine(page, '2');
    await waitForScreen(page, "the Red Sox' page", (rows) => rows.some((row) => row.includes('Boston Red Sox')) && !isMenu(rows));
    assert.equal(new URL(page.url()).searchParams.get('team'), 'ALE-BOS');
    assert.match(await page.title(), /^Boston Red Sox/);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu after Esc', (rows) => isMenu(rows) && isPrompt(rows));
    await page.waitForFunction(() => !new URLSearchParams(window.location.search).has('team'), { timeout: kTimeout });
    await page.goto(`${server.url}?team=26`);
    await waitForScreen(page, 'the intro', isIntro);
    await page.keyboard.press('Enter');
    await waitForScreen(page, "the Giants' page", (rows) => rows.some((row) => row.includes('San Francisco Giants')) && !isMenu(rows));
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('opened from a file, the page says to serve its folder, with the command', async () => {
    const page = await chromium.browser.newPage();
    await page.goto(`file://${path.resolve(site, 'index.html')}`);
    const note = await page.$eval('#served', (element) => (element.hidden ? '' : element.innerText));
    assert.match(note, /python3 -m http\.server/);
    await page.close();
  });

  await check('the reader hears what changed, once: the menu in words, a Down, 26.5; the teams and keys as elements', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    const announced = async (holds, what) => {
      await page.waitForFunction(holds, { timeout: kTimeout });
      // Settled: the same text a while later.
      const text = await page.$eval('#announce', (element) => element.textContent);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await page.$eval('#announce', (element) => element.textContent), text, `${what} said twice`);
      return text;
    };
    const menuSaid = await announced(() => document.getElementById('announce').textContent.includes('GAME DAYS'), 'the menu');
    assert.equal(menuSaid.split('GAME DAYS, 1991 Major League Schedule').length - 1, 1, menuSaid);
    assert.doesNotMatch(menuSaid, /\*|G A M E|M A J O R/);
    // No longer than the menu's own text and prompt without the frame and the spacing (the
    // decoration's words add a comma).
    const menuText = [...expected.menu, expected.prompt].join(' ').replace(/[*\s]+/g, '');
    assert.ok(menuSaid.replace(/\s+/g, '').length <= menuText.length + 1, `${menuSaid.length} characters said: ${menuSaid}`);
    const teams = await page.$$eval('#screen-parts button', (buttons) => buttons.map((button) => button.textContent));
    assert.equal(teams.length, 26);
    assert.equal(teams[0], '1 Baltimore Orioles');

    await page.keyboard.type('26.5');
    assert.equal(await announced(() => document.getElementById('announce').textContent.endsWith('5'), 'typing'), '26.5');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'the prompt again', (rows) => isPrompt(rows, 23) && isPrompt(rows, 24));
    const after = await announced(() => !document.getElementById('announce').textContent.includes('26.5'), 'after 26.5');
    assert.equal(after, expected.prompt.trim());

    // A team chosen by its element; a Down that scrolls says the one new line.
    await page.$eval('#screen-parts button[data-press="team:1"]', (button) => button.click());
    await waitForScreen(page, "the Orioles' page", (rows) => rows.some((row) => row.includes(expected.oriolesFirstGame)));
    await page.waitForFunction(() => document.querySelector('#screen-parts [aria-label=Games]'), { timeout: kTimeout });
    const parts = await page.$eval('#screen-parts', (element) => element.innerText);
    assert.ok(parts.includes('Mon Apr 8 vs Chicago White Sox Day L 1-9 0-1') && parts.includes('Esc Exit'), parts);
    const pageSaid = await announced(() => document.getElementById('announce').textContent.includes('Esc Exit'), "the Orioles' page");
    // One Down: the game it makes the current one.
    await page.keyboard.press('ArrowDown');
    const moved = await page.waitForFunction((before) => document.getElementById('announce').textContent !== before, { timeout: kTimeout }, pageSaid)
      .then(() => announced(() => true, 'a Down'));
    assert.equal(moved, 'Wed Apr 10 vs Chicago White Sox Night L 0-2 0-2');
    let saidBefore = moved;
    let rowsBefore = await screenRows(page);
    for (let press = 0; press < 40; ++press) {
      await page.keyboard.press('ArrowDown');
      await new Promise((resolve) => setTimeout(resolve, 30));
      const rows = await screenRows(page);
      if (rows.join('\n') !== rowsBefore.join('\n')) {
        const added = rows.filter((row) => !rowsBefore.includes(row));
        const said = await page.waitForFunction((before) => document.getElementById('announce').textContent !== before, { timeout: kTimeout }, saidBefore)
          .then(() => announced(() => true, 'a Down'));
        assert.ok(added.length >= 1 && said.split('\n').length === added.length, `${added.length} new rows, said: ${said}`);
        assert.equal(said, added.map((row) => row.trim().replace(/\s+/g, ' ')).join('\n'));
        break;
      }
      rowsBefore = rows;
      await page.waitForFunction((before) => document.getElementById('announce').textContent !== before, { timeout: kTimeout }, saidBefore);
      saidBefore = await page.$eval('#announce', (element) => element.textContent);
      assert.ok(press < 39, 'Down never moved the page');
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('the audio context sleeps from its start until a tone, and again 2 s after it', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    const states = () => page.evaluate(() => window.audioRecord.contexts.map((context) => context.state));
    assert.deepEqual(await states(), ['suspended'], 'after the first key');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(await states(), ['suspended'], 'a second after the first key');
    await typeLine(page, '0');
    await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
    await page.waitForFunction(() => window.audioRecord.contexts[0].state === 'running', { timeout: kTimeout });
    const running = Date.now();
    await page.waitForFunction(() => window.audioRecord.contexts[0].state === 'suspended', { timeout: kTimeout, polling: 20 });
    const asleep = Date.now() - running;
    console.log(`     the audio asleep ${asleep} ms after the four tones began (they last ${(4 * 99 * kStepSeconds * 1000).toFixed(0)} ms)`);
    assert.ok(asleep >= 2000, `asleep after ${asleep} ms`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('phones both ways, a tablet and a short window: the screen fitted first, whole', async () => {
    const table = [];
    const sizes = [...Object.entries(kDevices),
                   ['1280x300', { viewport: { width: 1280, height: 300, deviceScaleFactor: 1 } }]];
    for (const [name, device] of sizes) {
      const { page, errors } = await openPage(chromium.browser);
      await page.emulate(device.userAgent ? device : { ...device, userAgent: await chromium.browser.userAgent() });
      await page.goto(server.url);
      await waitForScreen(page, 'the intro', isIntro);
      const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
      const { width, height } = device.viewport;
      const cell = { width: box.width / kColumns, height: box.height / kRows };
      table.push(`${name.padEnd(20)} ${width}x${height}: screen ${box.width.toFixed(1)}x${box.height.toFixed(1)} at ${box.left.toFixed(1)},${box.top.toFixed(1)}, a cell ${cell.width.toFixed(2)}x${cell.height.toFixed(2)} CSS px`);
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width + 1e-6 && box.bottom <= height + 1e-6, `${name} cut off: ${JSON.stringify(box)}`);
      // The most room that keeps it whole: the full width or the full height (within a
      // device pixel's rounding, or the share whole device pixels may leave).
      const fill = Math.max(box.width / width, box.height / height);
      assert.ok(fill >= 0.75, `${name}: the screen takes ${fill} of the room`);
      if (device.viewport.isLandscape) {
        // A cell of 8x16 CSS px where 25 rows of 16 fit in the height; else the full height.
        if (height >= 400) assert.ok(cell.width >= 8 && cell.height >= 16, `${name}: a cell ${JSON.stringify(cell)}`);
        else assert.ok(box.height >= height - 1, `${name}: ${box.height} of ${height} high`);
        const keypad = await page.$eval('#keypad', (element) => element.getBoundingClientRect().toJSON());
        const beside = keypad.left >= box.right - 1e-6 && keypad.top < box.bottom;
        const below = keypad.top >= box.bottom - 1e-6;
        assert.ok(beside || below, `${name}: the keypad over the screen`);
      }
      const buttons = await page.$$eval('#keypad button:not([hidden])', (all) => all.map((button) => button.getBoundingClientRect().toJSON()));
      if (device.viewport.hasTouch) {
        assert.ok(buttons.length > 0 && buttons.every((b) => b.width >= 44 && b.height >= 44), `${name}: a keypad button under 44x44`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    }
    console.log(`     ${table.join('\n     ')}`);
  });

  await check('zoom 50-300% on 1280x800: the screen never narrower as the zoom rises, whole device pixels', async () => {
    const { page, errors } = await openPage(chromium.browser);
    await page.goto(server.url);
    await waitForScreen(page, 'the intro', isIntro);
    const cdp = await page.createCDPSession();
    const table = [];
    for (const zoom of [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3]) {
      // A browser zoom: the same window's device pixels, fewer CSS pixels to them.
      const box = await screenBoxAt(page, cdp, Math.round(1280 / zoom), Math.round(800 / zoom), zoom);
      table.push({ zoom, devicePixels: box.width * zoom, cut: box.right > Math.round(1280 / zoom) + 1e-6 || box.bottom > Math.round(800 / zoom) + 1e-6 });
    }
    console.log(`     zoom: device px wide  ${table.map((row) => `${Math.round(row.zoom * 100)}%: ${row.devicePixels.toFixed(0)}`).join(', ')}`);
    table.forEach((row, k) => {
      assert.ok(!row.cut, `cut off at ${row.zoom * 100}%`);
      // Within the rounding of the emulated window to whole CSS pixels.
      assert.ok(Math.abs(row.devicePixels - 640 * Math.round(row.devicePixels / 640)) < 2, `not whole at ${row.zoom * 100}%`);
      if (k > 0) assert.ok(row.devicePixels >= table[k - 1].devicePixels - 2, `narrower at ${row.zoom * 100}% than at ${table[k - 1].zoom * 100}%`);
    });
    assert.ok(table[0].devicePixels < table[table.length - 1].devicePixels, 'zoom changes nothing');
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('a phone upright: team pages at 40 columns, cells twice as large; turned, 80 again', async () => {
    const { page, errors } = await openIntroOn(chromium.browser, kDevices['iPhone SE']);
    assert.ok(await page.$eval('#turn-hint', (hint) => hint.getClientRects().length > 0), 'no hint to turn the phone');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    const cellWidth = () => page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().width / (canvas.width / 8));
    const menuCell = await cellWidth();
    await typeLine(page, '1');
    const narrow = async () => {
      const text = await page.$eval('#screen-text', (element) => element.textContent);
      return text.split('\n').every((row) => row.length === 40) && text.includes('Baltimore Orioles');
    };
    await page.waitForFunction(() => document.getElementById('screen-text').textContent.split('\n')[0].length === 40, { timeout: kTimeout });
    assert.ok(await narrow(), await page.$eval('#screen-text', (element) => element.textContent));
    const teamCell = await cellWidth();
    console.log(`     iPhone SE upright: a cell ${menuCell.toFixed(2)} CSS px wide at the menu, ${teamCell.toFixed(2)} on the team pages`);
    assert.ok(Math.abs(teamCell - 2 * menuCell) < 0.01, `${teamCell} against ${menuCell}`);
    const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
    assert.ok(box.left >= 0 && box.right <= 375 + 1e-6, JSON.stringify(box));
    // Turned: the pages are laid out for 80 columns again.
    await page.emulate(kDevices['iPhone SE landscape']);
    await page.waitForFunction(() => document.getElementById('screen-text').textContent.split('\n')[0].length === 80, { timeout: kTimeout });
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('touch through a team visit: the key line\'s words and the keypad (S, T, Up, Down, Home, End)', async () => {
    const { page, errors } = await openIntroOn(chromium.browser, kDevices['iPhone SE']);
    await page.tap('#display');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    await page.tap('#keypad [data-key="1"]');
    await page.tap('#keypad [data-code=Enter]');
    await waitForScreen(page, "the Orioles' page", (rows) => rows[0].startsWith('Baltimore Orioles') && rows[0].length === 40);
    const used = [];
    // A key by a tap on its word in the key line where the line names it, else by the keypad.
    const touch = async (name, code, key) => {
      const rows = await screenRows(page);
      const line = rows.map((row, index) => ({ row, index })).reverse().find(({ row }) => row.trim() !== '');
      const words = [...line.row.matchAll(/[^\s\/]+|\//g)];
      // "PgDn/Up" names PgUp by its "Up", "Home/End" End by its "End".
      const afterSlash = (match) => line.row[match.index - 1] === '/';
      const word = words.find((match) => (match[0] === name && (!afterSlash(match) || name === 'End')) ||
                                         (name === 'PgUp' && match[0] === 'Up' && afterSlash(match)));
      const box = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().toJSON());
      if (word) {
        const cell = { width: box.width / 40, height: box.height / rows.length };
        await page.touchscreen.tap(box.left + (word.index + 0.5) * cell.width, box.top + (line.index + 0.5) * cell.height);
        used.push(`${name} by the key line`);
      } else {
        const button = code ? `#keypad [data-code=${code}]` : `#keypad [data-key="${key}"]`;
        assert.ok(await page.$eval(button, (element) => !element.hidden && element.getClientRects().length > 0), `no ${name} on the keypad`);
        await page.tap(button);
        used.push(`${name} by the keypad`);
      }
    };
    // The highlighted row of the canvas (the current game's bar), if any.
    const highlighted = () => page.$eval('#screen', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, 1, canvas.height).data;
      for (let row = 0; row < canvas.height / 16; ++row) {
        const at = (row * 16 + 1) * 4;
        if (data[at] + data[at + 1] + data[at + 2] > 300) return row + 1;
      }
      return 0;
    });
    await touch('End', 'End');
    await waitForScreen(page, 'the last page', (rows) => rows.some((row) => /Page (\d+) of \1\b|Page 10 of 12/.test(row)) || rows.some((row) => row.includes('October')));
    await touch('Home', 'Home');
    await waitForScreen(page, 'the first page', (rows) => rows.some((row) => row.includes('Page 1 of')));
    const first = await highlighted();
    await touch('Down', 'ArrowDown');
    await new Promise((resolve) => setTimeout(resolve, 200));
    const second = await highlighted();
    assert.ok(second === first + 1, `the current game at row ${second} after Down from ${first}`);
    await touch('Up', 'ArrowUp');
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(await highlighted(), first, 'Up did not go back');
    await touch('T', '', 't');
    await waitForScreen(page, 'the standings', (rows) => rows[0].includes('Standings'));
    await touch('S', '', 's');
    await waitForScreen(page, 'the season page', (rows) => rows.some((row) => row.includes('Record')));
    await touch('Esc', 'Escape');
    await waitForScreen(page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
    console.log(`     ${used.join(', ')}`);
    const small = await page.$$eval('#keypad button', (all) => all.filter((b) => !b.hidden).map((b) => b.getBoundingClientRect())
      .filter((r) => r.width < 44 || r.height < 44).length);
    assert.equal(small, 0, 'keypad buttons under 44x44');
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('the system keyboard shrinking the viewport leaves the screen as it was', async () => {
    const { page, errors } = await openIntroOn(chromium.browser, kDevices['Pixel 7']);
    const before = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().width);
    await page.tap('#keyboard-button');
    await page.setViewport({ ...kDevices['Pixel 7'].viewport, height: 500 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    assert.equal(await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().width), before);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('idle at the menu: few style recalculations, little CPU, no globals, a quiet reader', async () => {
    const blankPage = await chromium.browser.newPage();
    await blankPage.goto(`${server.url}page.js`);  // the same origin, as text, without the module
    const blankGlobals = await blankPage.evaluate(() => Object.keys(window));
    await blankPage.close();
    const { page, errors } = await openAtMenu(chromium.browser);
    const added = await page.evaluate((known) => Object.keys(window).filter((name) => !known.includes(name) &&
                                                                             name !== 'audioRecord'), blankGlobals);
    assert.deepEqual(added, [], 'globals on window');
    await page.waitForFunction(() => document.getElementById('announce').textContent.includes('GAME DAYS'), { timeout: kTimeout });
    await page.keyboard.press('Digit5');
    await waitForScreen(page, 'the 5', (rows) => rows[23] === padded(expected.prompt + '5'));
    await page.waitForFunction(() => document.getElementById('announce').textContent === '5', { timeout: kTimeout });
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
