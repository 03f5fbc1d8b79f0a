// The page end to end in headless Chromium: intro, menu, the Orioles' pages and back, the
// wrong entry with its four tones, 26.5 with its tone, 27 and "Start again"; the interruption
// keys; the screen read from #screen-text and compared with the terminal tests' screens.
// Usage: node web_e2e.mjs  (GAMEDAYS_WEB_SITE, GAMEDAYS_NODE_MODULES, GAMEDAYS_CHROMIUM,
// GAMEDAYS_EXPECTED_SCREENS: the program that prints the expected screens as JSON)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

import { findSite, launch, loadPuppeteer, openPage, serve, skip } from './browser.mjs';

const kTimeout = 5000;
const kColumns = 80;
const kRows = 25;
const kTimerInputHz = 1193182;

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

async function tones(page) {
  return page.evaluate(() => Module.gamedays.tones.slice());
}

// What the speaker was given from entry `from` on, once it has fallen silent.
async function tonesUntilSilent(page, from) {
  await page.waitForFunction((start) => Module.gamedays.tones.slice(start).some((tone) => tone.frequency === 0),
                             { timeout: kTimeout }, from);
  return (await tones(page)).slice(from);
}

// The pitches of one run of the speaker, as the page scheduled them, against `wanted`
// ([hertz, steps] pairs): each a whole number of steps long and set on the audio clock.
function expectTones(scheduled, wanted) {
  assert.equal(scheduled.length, wanted.length + 1, JSON.stringify(scheduled));
  wanted.forEach(([hertz, steps], k) => {
    const tone = scheduled[k];
    const next = scheduled[k + 1];
    assert.equal(Math.round(tone.frequency), hertz, `tone ${k + 1}`);
    assert.equal(next.step - tone.step, steps, `steps of tone ${k + 1}`);
    assert.ok(tone.at >= 0, `tone ${k + 1} was set on the audio clock`);
    const seconds = next.at - tone.at;
    assert.ok(Math.abs(seconds - steps * 2048 / kTimerInputHz) < 1e-9, `length of tone ${k + 1}`);
  });
  assert.equal(scheduled[wanted.length].frequency, 0, 'silence after the last tone');
}

// A fresh page at the menu, past the intro.
async function openAtMenu(browser) {
  const opened = await openPage(browser);
  await opened.page.goto(server.url);
  await waitForScreen(opened.page, 'the intro', isIntro);
  await opened.page.keyboard.press('Enter');
  await waitForScreen(opened.page, 'the menu', (rows) => isMenu(rows) && isPrompt(rows));
  return opened;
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

    const before = (await tones(page)).length;
    await typeLine(page, '0');
    await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
    // One run of the speaker, without a gap: the first silence comes after the fourth tone.
    expectTones(await tonesUntilSilent(page, before), [[75, 99], [200, 99], [75, 99], [200, 99]]);

    await page.keyboard.press('Space');
    await waitForScreen(page, 'the menu after the wrong entry', (rows) => isMenu(rows) && isPrompt(rows));
    const beforeBetween = (await tones(page)).length;
    await typeLine(page, '26.5');
    // One tone, and the number is asked for again below, the menu left as it was.
    await waitForScreen(page, 'the prompt again', (rows) => isPrompt(rows, 24) && rows[22].startsWith(expected.prompt));
    expectTones(await tonesUntilSilent(page, beforeBetween), [[175, 66]]);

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

  await check('Ctrl+] pauses until a key; Ctrl+^ echoes to a printout to download', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    await withCtrl(page, 'BracketRight');
    await page.keyboard.press('Digit5');  // ends the pause and is taken by it
    await page.keyboard.press('Digit7');
    await waitForScreen(page, 'the 7 typed after the pause', (rows) => rows[23] === padded(expected.prompt + '7'));
    assert.equal(await page.$eval('#printout', (link) => link.hidden), true);

    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Digit6');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    await typeLine(page, '27');
    await page.waitForSelector('#printout:not([hidden])', { timeout: kTimeout });
    const printed = await page.$eval('#printout', async (link) => (await fetch(link.href)).text());
    assert.ok(printed.includes('27'), JSON.stringify(printed));
    assert.deepEqual(errors, []);
    await page.close();
  });

  await check('in a hidden page the tones run far ahead and stay one run on exact steps', async () => {
    const { page, errors } = await openAtMenu(chromium.browser);
    // What the page reads to choose its look-ahead; a hidden tab's timers come a second apart.
    await page.evaluate(() => Object.defineProperty(document, 'hidden', { get: () => true }));
    const before = (await tones(page)).length;
    await typeLine(page, '28');
    await waitForScreen(page, 'the wrong-entry screen', isWrongEntry);
    expectTones(await tonesUntilSilent(page, before), [[75, 99], [200, 99], [75, 99], [200, 99]]);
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
} finally {
  await chromium.close();
  server.close();
}

const failed = results.filter((result) => !result.ok).length;
console.log(`${results.length - failed} of ${results.length} passed`);
process.exit(failed === 0 ? 0 : 1);
