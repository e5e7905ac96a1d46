// The browser build played as a phone would play it, in headless Chromium with a touch
// screen and a motion sensor: the first run's taps into the settings (tilt steering) and
// into a ride of Level1, the ride steered by tilting the phone until it crashes, the revive
// offer's advert watched, a second crash left to the result, then a reload that must bring
// back the coins and the best distance. Any console error or page error fails it.
//
//   node ride.test.js [BUILD_DIR]      (default ../../build-web; CHROMIUM overrides the browser)
// Prints the time to the first garage frame and the page's frame rate while riding.
const path = require('path');
const fs = require('fs');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const BUILD = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const SHOT = process.env.OT_WEB_SHOT || '';  // where to keep a picture of the ride, if anywhere
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const t0 = Date.now();
const say = (s) => console.log(`[${((Date.now() - t0) / 1000).toFixed(1)} s] ${s}`);

// Chromium's own flags for a machine with no GPU (WebGL2 on SwiftShader); no sandbox only
// where it cannot run (as root).
function chromiumArgs() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// A phone held sideways: 915 x 412 page pixels at a pixel ratio of 2.6, touch, landscape.
const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true,
  isLandscape: true };
const G = 9.80665;

class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.errors = [];
  }

  static async open(browser, url) {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    const game = new Game(page, cdp);
    page.on('console', (m) => {
      if (m.type() === 'error') game.errors.push(m.text());
      if (m.type() === 'error' || m.type() === 'warn') say(`console.${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => game.errors.push('page error: ' + e.message));
    await cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type: 'accelerometer' });
    await game.tilt(0);
    // Headless Chromium's full screen leaves its map of where the page takes touches at the
    // old size, and a touch outside it then comes uncancellable (a console error); a phone's
    // full screen does not. The page's request is counted instead of carried out.
    await page.evaluateOnNewDocument(() => {
      window.fullScreenAsked = 0;
      Element.prototype.requestFullscreen = function () {
        window.fullScreenAsked++;
        return Promise.resolve();
      };
    });
    await page.goto(url, { waitUntil: 'load' });
    return game;
  }

  // The phone turned like a handlebar: `x` is the sideways lean in g, positive to the right.
  // In landscape (the screen turned 90 degrees) the screen's right is the device's bottom.
  async tilt(x) {
    const z = Math.sqrt(Math.max(0, 1 - x * x));
    await this.cdp.send('Emulation.setSensorOverrideReadings', {
      type: 'accelerometer', reading: { xyz: { x: 0, y: x * G, z: z * G } } });
  }

  async firstFrame(what, timeoutMs = 30000) {
    await this.page.waitForFunction((w) => Module.firstFrames && Module.firstFrames[w] !== undefined,
      { timeout: timeoutMs, polling: 100 }, what);
    return this.page.evaluate((w) => Module.firstFrames[w], what);
  }

  async locate(target) {
    const text = await this.page.evaluate((p) => {
      try { return Module.ccall('ot_web_locate', 'string', ['string'], [p]); } catch (e) { return 'null'; }
    }, target);
    return JSON.parse(text);
  }

  async visible(target) {
    return (await this.locate(target)) !== null;
  }

  // Waits for a control to be on screen, then taps its middle.
  async tap(target, timeoutMs = 15000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const r = await this.locate(target);
      if (r) {
        await this.page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
        say('tapped ' + target);
        await sleep(250);
        return;
      }
      if (Date.now() > end) throw new Error(`${target} did not appear within ${timeoutMs / 1000} s`);
      await sleep(100);
    }
  }

  async waitFor(what, check, timeoutMs) {
    const end = Date.now() + timeoutMs;
    while (!(await check())) {
      if (Date.now() > end) throw new Error(`${what}: not within ${timeoutMs / 1000} s`);
      await sleep(200);
    }
  }

  async state() {
    return JSON.parse(await this.page.evaluate(() => Module.ccall('ot_web_dump', 'string', [], [])));
  }

  // The page's frames a second over `ms` (requestAnimationFrame, as the game is driven).
  async frameRate(ms) {
    return this.page.evaluate((ms) => new Promise((done) => {
      let n = 0; const start = performance.now();
      const tick = (t) => { n++; if (t - start < ms) requestAnimationFrame(tick); else done(n * 1000 / (t - start)); };
      requestAnimationFrame(tick);
    }), ms);
  }
}

const textOf = (state, objectPath) => {
  const o = state.objects.find((x) => x.path === objectPath);
  const label = o && o.components.find((c) => c.type === 'Text');
  return label ? label.fields.text : undefined;
};

function check(condition, message) {
  if (!condition) throw new Error(message);
  say('ok: ' + message);
}

const REVIVE = 'RaceInterface/Overlays/Revive/Card/WatchAd';
const RESULT_EXIT = 'RaceInterface/Overlays/Result/Card/Exit';
const AD_CLOSE = '_Ads/Interstitial/Close';

async function crash(game) {
  // Full speed first (the automatic throttle), then lean right until the road's edge.
  await sleep(4000);
  await game.tilt(0.7);
  await game.waitFor('a crash into the road\'s edge opens the revive offer', () => game.visible(REVIVE), 60000);
  await game.tilt(0);
}

async function main() {
  if (!fs.existsSync(path.join(BUILD, 'overtake.wasm'))) throw new Error(`no build in ${BUILD} (tools/web)`);
  const server = await serve(BUILD);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'overtake-web-'));
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true,
    userDataDir: profile, args: chromiumArgs() });
  let game;
  try {
    say('browser ' + (await browser.version()));
    game = await Game.open(browser, url);
    const garageAt = await game.firstFrame('garage');
    say(`first garage frame ${garageAt.toFixed(0)} ms after the page began loading`);

    // First run: tilt steering in the settings, then the first drive mode and level.
    const first = await game.state();
    check(first.prefs.FirstRun === 3 && first.prefs.Coins === 500, 'the first run wrote its defaults (500 coins)');
    check(!(await game.visible('GarageMenu/MainPanel/Quit')), 'a page has no Quit button');
    await game.tap('GarageMenu/MainPanel/Settings');
    check(await game.page.evaluate(() => window.fullScreenAsked) === 1, 'the first tap asks for full screen');
    await game.tap('GarageMenu/SettingsPanel/Steering');
    await game.tap('#list/0');  // "Tilt"
    await game.tap('GarageMenu/SettingsPanel/Close');
    await game.waitFor('the steer mode is saved', async () => (await game.state()).prefs.SteerMode === 0, 5000);
    await game.tap('GarageMenu/MainPanel/Play');
    await game.tap('GarageMenu/ModePanel/Select');
    await game.tap('GarageMenu/LevelPanel/Cards/Level0');
    await game.tap('GarageMenu/LevelPanel/Start');
    const rideAt = await game.firstFrame('ride');
    say(`first ride frame ${rideAt.toFixed(0)} ms after the page began loading`);

    // Riding: steer by tilt into the edge, watch the advert, ride on, crash again.
    await sleep(1500);
    const fps = await game.frameRate(4000);
    say(`riding: ${fps.toFixed(1)} frames a second in the page`);
    if (SHOT) { await game.page.screenshot({ path: SHOT }); say('ride picture in ' + SHOT); }
    await crash(game);
    await game.tap(REVIVE);
    await game.waitFor('the advert pays the revive and the ride goes on',
      async () => !(await game.visible(REVIVE)) && (await game.state()).scene === 'Level1', 30000);
    await sleep(1000);
    const revived = await game.state();
    check(!(await game.visible(REVIVE)), 'revived after the advert');
    await crash(game);
    await game.waitFor('the revive offer runs out into the result', () => game.visible(RESULT_EXIT), 60000);
    const result = await game.state();
    const coins = result.prefs.Coins, best = result.prefs.MaxDistance;
    check(best > 0, `the ride set a best distance (${best})`);
    check(coins >= revived.prefs.Coins, `the ride's coins are saved (${coins})`);
    // The result asks for an interstitial advert, shown over it: the player closes it and
    // goes back to the garage.
    await game.waitFor('back in the garage', async () => {
      const s = await game.state();
      if (s.scene === 'Garage') return true;
      if (await game.visible(AD_CLOSE)) await game.tap(AD_CLOSE);
      else if (await game.visible(RESULT_EXIT)) await game.tap(RESULT_EXIT);
      return false;
    }, 30000);
    await sleep(1500);  // the page writes its saved data after the frame; let it land

    // A reload (a closed and reopened tab) brings the same progress back.
    const errorsBefore = game.errors.slice();
    await game.page.reload({ waitUntil: 'load' });
    game.errors = errorsBefore;
    await game.firstFrame('garage');
    await sleep(500);
    const back = await game.state();
    check(back.prefs.Coins === coins, `the coins came back after the reload (${back.prefs.Coins})`);
    check(back.prefs.MaxDistance === best, `the best distance came back (${back.prefs.MaxDistance})`);
    check(back.prefs.SteerMode === 0, 'the tilt steering came back');
    check(textOf(back, 'GarageMenu/TopBar/Coins/Amount') === String(coins), 'the garage shows the saved coins');
    check(textOf(back, 'GarageMenu/TopBar/Best/Distance') === `${best}M`, 'the garage shows the best distance');
    check(game.errors.length === 0, 'no console errors');
    console.log(`web figures: first garage frame ${garageAt.toFixed(0)} ms, first ride frame ` +
      `${rideAt.toFixed(0)} ms (after taps), riding ${fps.toFixed(1)} fps`);
    console.log('PASS');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    if (game && game.errors.length) console.log('console errors:\n  ' + game.errors.join('\n  '));
  }
}

main().catch((e) => { console.log('FAIL: ' + e.message); process.exit(1); });
