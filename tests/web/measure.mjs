// Measures the page as served on 127.0.0.1: how soon after navigation start #screen-text
// shows the intro (median of 5 fresh loads), how soon the menu follows a key, and how many
// bytes the whole site transfers. Exits 1 when a bar is missed: intro within 300 ms, site
// under 1 MB.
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
} finally {
  await chromium.close();
  server.close();
}

const fixed = (values) => values.map((value) => value.toFixed(1)).join(', ');
console.log(`intro in #screen-text: median ${median(intro).toFixed(1)} ms after navigation start (${fixed(intro)})`);
console.log(`menu after a key: median ${median(menu).toFixed(1)} ms (${fixed(menu)})`);
console.log(`site transferred per load: ${median(bytes)} bytes`);
console.log(`console errors: ${errors.length === 0 ? 'none' : errors.join(' | ')}`);
const missed = median(intro) > kIntroBarMs || median(bytes) >= kSiteBarBytes || errors.length > 0;
if (missed) console.log('a bar was missed');
process.exit(missed ? 1 : 0);
