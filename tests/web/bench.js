// The browser build's figures in headless Chromium (software WebGL): time from the page's
// load to the first garage frame and to the first ride frame (a page opened on Level1), and
// the frame rate of an autopilot ride of Level1 at 1280 x 720 (median and 1% low, from the
// time between the page's display frames).
//   node bench.js [BUILD_DIR] [SECONDS]
const path = require('path');
const fs = require('fs');
const os = require('os');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const BUILD = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const SECONDS = Number(process.argv[3] || 20);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function firstFrame(browser, url, what) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url);
  await page.waitForFunction((w) => Module.firstFrames && Module.firstFrames[w] !== undefined,
    { timeout: 60000, polling: 50 }, what);
  const at = await page.evaluate((w) => Module.firstFrames[w], what);
  return { page, at };
}

async function main() {
  const server = await serve(BUILD);
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'overtake-bench-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profile, args });
  try {
    const garage = [], ride = [];
    for (let i = 0; i < 3; i++) {
      const g = await firstFrame(browser, base, 'garage');
      garage.push(g.at);
      await g.page.close();
      const r = await firstFrame(browser, base + '?scene=Level1&seed=1', 'ride');
      ride.push(r.at);
      await r.page.close();
    }
    const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
    console.log(`first garage frame after the page's load: ${median(garage).toFixed(0)} ms ` +
      `(median of ${garage.map((t) => t.toFixed(0)).join(', ')})`);
    console.log(`first ride frame (a page opened on Level1): ${median(ride).toFixed(0)} ms ` +
      `(median of ${ride.map((t) => t.toFixed(0)).join(', ')})`);

    const { page } = await firstFrame(browser, base + '?scene=Level1&seed=1&autopilot', 'ride');
    await sleep(2000);
    const gaps = await page.evaluate((ms) => new Promise((done) => {
      const out = []; let last = 0; const start = performance.now();
      const tick = (t) => {
        if (last) out.push(t - last);
        last = t;
        if (t - start < ms) requestAnimationFrame(tick); else done(out);
      };
      requestAnimationFrame(tick);
    }), SECONDS * 1000);
    const sorted = gaps.slice().sort((a, b) => a - b);
    const p50 = sorted[Math.floor(sorted.length / 2)];
    const p99 = sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.99))];
    console.log(`riding Level1 at 1280x720 (autopilot, ${SECONDS} s, ${gaps.length} frames): ` +
      `median ${(1000 / p50).toFixed(1)} fps, 1% low ${(1000 / p99).toFixed(1)} fps ` +
      `(99th-percentile frame ${p99.toFixed(1)} ms)`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => { console.log('bench failed: ' + e.message); process.exit(1); });
