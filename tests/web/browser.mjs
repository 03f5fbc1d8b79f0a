// What the page's tests and measurements share: the site served on 127.0.0.1 by a small
// static server that counts the bytes it sends, and headless Chromium driven by puppeteer-core.
import { createServer } from 'node:http';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const kSkipped = 77;  // ctest's SKIP_RETURN_CODE

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.font': 'application/octet-stream',
};

// Ends the run as skipped, saying why, when something the test needs is not on the machine.
export function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkipped);
}

export function findSite() {
  const site = process.env.GAMEDAYS_WEB_SITE || 'build-web/site';
  if (!existsSync(path.join(site, 'index.html'))) skip(`no site at ${site} (run scripts/web)`);
  return site;
}

export function loadPuppeteer() {
  const modules = process.env.GAMEDAYS_NODE_MODULES || 'build-web/node/node_modules';
  const chromium = process.env.GAMEDAYS_CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(chromium)) skip(`no Chromium at ${chromium}`);
  if (!existsSync(path.join(modules, 'puppeteer-core'))) skip(`no puppeteer-core in ${modules}`);
  const require = createRequire(path.resolve(modules, 'index.js'));
  return { puppeteer: require('puppeteer-core'), chromium };
}

// Serves `site` until closed; `sent` counts the bytes of every response body.
export async function serve(site) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(path.resolve(site)) && !file.startsWith(site) || !existsSync(file) ||
        !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const size = statSync(file).size;
    server.sent += size;
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(response);
  });
  server.sent = 0;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.url = `http://127.0.0.1:${server.address().port}/`;
  return server;
}

// Headless Chromium with a profile of its own, removed by `close`.
export async function launch({ puppeteer, chromium }) {
  const profile = mkdtempSync(path.join(tmpdir(), 'gamedays-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new page whose console errors and uncaught exceptions are collected in `errors`.
export async function openPage(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  return { page, errors };
}
