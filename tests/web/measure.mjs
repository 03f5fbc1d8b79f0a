// Measures the page as served on 127.0.0.1: how soon after navigation start #screen-text
// shows the intro (median of 5 fresh loads), how soon the menu follows a key, and how many
// bytes the whole site transfers; then, throttled as a slow phone on a slow link (150 ms
// round trips, 1.44 Mbit/s, a CPU 4 times slower), the intro beside a static page of the
// same text, in the same run; and the CPU that every waiting screen costs over all of
// Chromium's processes, beside the static page's. Exits 1 when a bar is missed: intro within
// 300 ms, site under 1 MB, the throttled intro within 1.5 times the static page's, every
// waiting screen under 1% of a core.
import { readFileSync, readdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { findSite, launch, loadPuppeteer, openPage, serve } from './browser.mjs';

const kLoads = 5;
const kIntroBarMs = 300;
const kSiteBarBytes = 1000000;
const kIntroText = 'Press any key to start.';
const kMenuText = 'G A M E    D A Y S';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(findSite());
const chromium = await launch(loadPuppeteer());
const intro = [];
const menu = [];
const bytes = [];
const errors = [];
try {
  for (let load = 0; load < kLoads; ++load) {
    const { page, errors: pageErrors } = await openPage(chromium.browser);
    // Times, from navigation start, at which the mirror first held each text.
    await page.evaluateOnNewDocument((introText, menuText) => {
      window.gamedaysSeen = {};
      new MutationObserver(() => {
        const mirror = document.getElementById('screen-text');
        const text = mirror ? mirror.textContent : '';
        for (const [name, wanted] of [['intro', introText], ['menu', menuText]]) {
          if (!(name in window.gamedaysSeen) && text.includes(wanted)) window.gamedaysSeen[name] = performance.now();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    }, kIntroText, kMenuText);
    const sentBefore = server.sent;
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => 'intro' in window.gamedaysSeen, { timeout: 10000 });
    const pressed = await page.evaluate(() => performance.now());
    await page.keyboard.press('KeyA');
    await page.waitForFunction(() => 'menu' in window.gamedaysSeen, { timeout: 10000 });
    const seen = await page.evaluate(() => window.gamedaysSeen);
    intro.push(seen.intro);
    menu.push(seen.menu - pressed);
    bytes.push(server.sent - sentBefore);
    errors.push(...pageErrors);
    await page.close();
  }
} catch (error) {
  await chromium.close();
  server.close();
  throw error;
}

// ---- Throttled: the page's intro beside a static page of the same text

const kThrottledLoads = 3;
const kThrottledBar = 1.5;
const kIdleSeconds = 10;
const kIdleBar = 0.01;  // of a core
const kSettleMs = 5000;

const introText = await (async () => {
  const { page } = await openPage(chromium.browser);
  await page.goto(server.url);
  await page.waitForFunction((wanted) => document.getElementById('screen-text').textContent.includes(wanted),
                             { timeout: 10000 }, kIntroText);
  const text = await page.$eval('#screen-text', (element) => element.textContent);
  await page.close();
  return text;
})();
const staticFolder = mkdtempSync(path.join(tmpdir(), 'gamedays-static-'));
const escaped = introText.replace(/&/g, '&amp;').replace(/</g, '&lt;');
writeFileSync(path.join(staticFolder, 'index.html'),
              `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>GAMEDAYS</title>\n` +
              `<style>body{margin:0;background:#000;color:#aaa}</style></head><body>` +
              `<pre id="screen-text">${escaped}</pre></body></html>\n`);
const staticServer = await serve(staticFolder);

async function throttledIntro(url) {
  const { page } = await openPage(chromium.browser);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.44e6 / 8, uploadThroughput: 1.44e6 / 8 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.evaluateOnNewDocument((wanted) => {
    new MutationObserver(() => {
      const mirror = document.getElementById('screen-text');
      if (window.gamedaysIntro === undefined && mirror && mirror.textContent.includes(wanted)) {
        window.gamedaysIntro = performance.now();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  }, kIntroText);
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  await page.waitForFunction(() => window.gamedaysIntro !== undefined, { timeout: 60000 });
  const shown = await page.evaluate(() => window.gamedaysIntro);
  await page.close();
  return shown;
}

const throttledPage = [];
const throttledStatic = [];
for (let load = 0; load < kThrottledLoads; ++load) {
  throttledStatic.push(await throttledIntro(staticServer.url));
  throttledPage.push(await throttledIntro(server.url));
}

// ---- Idle: the CPU of Chromium's processes while a screen waits

function processTree(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([root]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.add(pid);
        grown = true;
      }
    }
  }
  return [...tree];
}

// The CPU ticks (user and system) each process has used, its threads included.
function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

// The share of a core that Chromium uses over kIdleSeconds, once the screen has settled
// (the audio asleep again, the last frames drawn): what processes that ended meanwhile used
// is not known, and what processes that began used counts whole.
async function idleShare() {
  await new Promise((resolve) => setTimeout(resolve, kSettleMs));
  const before = cpuTicks(processTree(chromium.browser.process().pid));
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
  const after = cpuTicks(processTree(chromium.browser.process().pid));
  let used = 0;
  for (const [pid, ticks] of after) used += ticks - (before.get(pid) || 0);
  return used / 100 / ((Date.now() - started) / 1000);  // USER_HZ
}

const waitFor = (page, wanted) => page.waitForFunction(
  (text) => document.getElementById('screen-text').textContent.includes(text), { timeout: 10000 }, wanted);
const idle = [];
{
  const { page } = await openPage(chromium.browser);
  await page.goto(staticServer.url);
  idle.push(['a static page', await idleShare()]);
  await page.close();
}
{
  const { page } = await openPage(chromium.browser);
  await page.goto(server.url);
  await waitFor(page, kIntroText);
  idle.push(['intro', await idleShare()]);
  await page.keyboard.press('Enter');
  await waitFor(page, kMenuText);
  idle.push(['menu prompt', await idleShare()]);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await waitFor(page, 'Page 1 of');
  idle.push(['team page', await idleShare()]);
  await page.keyboard.press('Escape');
  await waitFor(page, kMenuText);
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await waitFor(page, 'W R O N G');
  idle.push(['wrong entry (after its tones)', await idleShare()]);
  await page.keyboard.press('Space');
  await waitFor(page, kMenuText);
  await page.keyboard.down('Control');
  await page.keyboard.press('Backslash');
  await page.keyboard.up('Control');
  await waitFor(page, 'Hit any key to return to system');
  idle.push(['Break, any key', await idleShare()]);
  await page.keyboard.press('KeyQ');
  await page.waitForSelector('#start-again:not([hidden])', { timeout: 10000 });
  idle.push(['ended, Start again', await idleShare()]);
  await page.close();
}
staticServer.close();
rmSync(staticFolder, { recursive: true, force: true });
await chromium.close();
server.close();

const fixed = (values) => values.map((value) => value.toFixed(1)).join(', ');
console.log(`intro in #screen-text: median ${median(intro).toFixed(1)} ms after navigation start (${fixed(intro)})`);
console.log(`menu after a key: median ${median(menu).toFixed(1)} ms (${fixed(menu)})`);
console.log(`site transferred per load: ${median(bytes)} bytes`);
console.log(`console errors: ${errors.length === 0 ? 'none' : errors.join(' | ')}`);
const introRatio = median(throttledPage) / median(throttledStatic);
console.log(`throttled intro: median ${median(throttledPage).toFixed(0)} ms (${fixed(throttledPage)}) against ` +
            `${median(throttledStatic).toFixed(0)} ms (${fixed(throttledStatic)}) for a static page of the same text: ` +
            `${introRatio.toFixed(2)}x (bar ${kThrottledBar}x)`);
console.log(`idle CPU over all of Chromium's processes, ${kIdleSeconds} s each (bar ${kIdleBar * 100}% of a core):`);
for (const [screen, share] of idle) console.log(`  ${screen.padEnd(30)} ${(share * 100).toFixed(2)}% of a core`);
const idleMissed = idle.some(([, share]) => share >= kIdleBar);
const missed = median(intro) > kIntroBarMs || median(bytes) >= kSiteBarBytes || errors.length > 0 ||
               introRatio > kThrottledBar || idleMissed;
if (missed) console.log('a bar was missed');
process.exit(missed ? 1 : 0);
