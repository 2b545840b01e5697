// The web build played in headless Chromium as a player would: the page loads and draws,
// level 1 is solved by clicks on the canvas, the award is taken, the browser is closed and
// opened again on the same profile and the save is there. The level and the main screen are
// compared with the desktop build's pictures of the same frames, made by this run.
//
// usage: node play.js URL NATIVE_LEVEL1.png NATIVE_MAIN.png OUT_DIR
// Prints the figures it measured (first frame, frame times) and "N passed, N failed".
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [url, nativeLevel, nativeMain, outDir] = process.argv.slice(2);
const browserPath = process.env.RG_CHROMIUM || '/usr/bin/chromium';
// The design size at half scale, twice as dense: the canvas draws 750 x 1334 like the
// desktop window the native pictures come from.
const viewport = { width: 375, height: 667 };
const scale = 2;
// Frames the game runs before a picture, so ropes and tweens have settled on both sides.
const settleFrames = 180;
// Pixels further apart than this (0-255, any channel) count as different; the share of them
// allowed covers what the two runs legitimately differ in: the day's figures and the names the
// game draws at random, a pulsing button caught at another moment, antialiasing and the
// ropes' last wobble. The test also shows the measure tells two screens apart.
const pixelThreshold = 64;
const allowedShare = 0.1;

// The figures go to the output too, and to figures.txt beside the pictures.
const figures = [];
function figure(text) {
  figures.push(text);
  console.log(`figure: ${text}`);
}

let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}`);
  }
}

async function launch(profile, touch = false) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath,
    headless: true,
    viewport,
    deviceScaleFactor: scale,
    hasTouch: touch,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--no-first-run', '--disable-background-timer-throttling'],
  });
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
  });
  return { context, page, errors };
}

async function dump(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._rg_dump())));
}

async function waitFor(page, what, predicate, timeoutMs = 90000) {
  const start = Date.now();
  for (;;) {
    const state = await dump(page);
    if (predicate(state)) return state;
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out waiting for ${what}; windows ${JSON.stringify(state.windows)}`);
    }
    await page.waitForTimeout(50);
  }
}

async function waitFrames(page, n) {
  const from = (await dump(page)).frames;
  return waitFor(page, `${n} frames`, (s) => s.frames >= from + n);
}

async function open(page) {
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
  const state = await waitFor(page, 'the first frame', (s) => s.frames > 0, 60000);
  return { state, ms: Date.now() - t0 };
}

// A click where the game shows `target` ("hole:N" or "Window/child"): engine pixels from the
// bottom-left of the drawable, so CSS pixels are those over the scale, from the top.
async function click(page, target) {
  const at = await page.evaluate((t) => {
    const where = Module.ccall('rg_locate', 'number', ['string'], [t]);
    return JSON.parse(Module.UTF8ToString(where));
  }, target);
  if (at.error) throw new Error(`cannot click ${target}: ${at.error}`);
  const state = await dump(page);
  const x = at.x / scale;
  const y = (state.screen[1] - at.y) / scale;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await waitFrames(page, 2);
  await page.mouse.up();
  await waitFrames(page, 2);
}

// A finger's tap where the game shows `target`.
async function tap(page, target) {
  const at = await page.evaluate((t) => {
    const where = Module.ccall('rg_locate', 'number', ['string'], [t]);
    return JSON.parse(Module.UTF8ToString(where));
  }, target);
  if (at.error) throw new Error(`cannot tap ${target}: ${at.error}`);
  const state = await dump(page);
  await page.touchscreen.tap(at.x / scale, (state.screen[1] - at.y) / scale);
  await waitFrames(page, 2);
}

async function shoot(page, name) {
  await waitFrames(page, settleFrames);
  const file = path.join(outDir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

// The share of pixels apart by more than the threshold, measured in the page itself (the
// browser decodes both PNGs).
async function difference(page, a, b) {
  const data = (f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64');
  return page.evaluate(async ([da, db, threshold]) => {
    const load = (src) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = src;
    });
    const [ia, ib] = await Promise.all([load(da), load(db)]);
    if (ia.width !== ib.width || ia.height !== ib.height) {
      return { share: 1, size: `${ia.width}x${ia.height} vs ${ib.width}x${ib.height}` };
    }
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia);
    const pb = pixels(ib);
    let apart = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]),
                         Math.abs(pa[i + 2] - pb[i + 2]));
      if (d > threshold) apart++;
    }
    return { share: apart / (pa.length / 4), size: `${ia.width}x${ia.height}` };
  }, [data(a), data(b), pixelThreshold]);
}

async function compare(page, shot, native, what) {
  const d = await difference(page, shot, native);
  figure(`${what} differs from the desktop in ${(d.share * 100).toFixed(2)}% of ` +
              `pixels (${d.size})`);
  check(d.share <= allowedShare, `${what} matches the desktop build within ` +
        `${allowedShare * 100}% of pixels`);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rg-web-profile-'));
  try {
    // A new player: the tutorial level opens by itself.
    let run = await launch(profile);
    let opened = await open(run.page);
    figure(`first frame ${opened.ms} ms after navigation (cold), game's own ` +
                `${(opened.state.firstFrameSeconds * 1000).toFixed(0)} ms`);
    let state = await waitFor(run.page, 'level 1', (s) => s.windows.includes('GameView'));
    check(state.session && state.session.currLevel === 1, 'a new player starts on level 1');
    await compare(run.page, await shoot(run.page, 'level1'), nativeLevel, 'level 1');

    // The tutorial's solution by clicks: the last hole's handle to the first.
    await click(run.page, 'hole:3');
    await waitFrames(run.page, 14);
    await click(run.page, 'hole:0');
    await waitFor(run.page, 'the first envelope', (s) => s.windows.includes('HongBaoNewView'));
    await waitFrames(run.page, 30);
    await click(run.page, 'HongBaoNewView/btnOpen');
    await waitFor(run.page, 'the award', (s) => s.windows.includes('ObtainView'));
    await waitFrames(run.page, 30);
    await click(run.page, 'ObtainView/btnGet');
    await waitFor(run.page, 'the withdraw screen', (s) => s.windows.includes('WithdrawView'));
    await waitFrames(run.page, 30);
    await click(run.page, 'WithdrawView/btnBack');
    state = await waitFor(run.page, 'the main screen', (s) => s.windows.includes('MainView'));
    check(state.prefs.currLevel === 2 && Math.abs(state.prefs.golds - 66.66) < 0.001,
          `level 1 solved by clicks: level 2 next, 66.66 in the balance ` +
          `(currLevel ${state.prefs.currLevel}, golds ${state.prefs.golds})`);
    // Every write goes back to IndexedDB once its frame is over.
    await run.page.waitForFunction(() => (Module.rgSaveFlushes || 0) > 0, null, { timeout: 10000 });
    await waitFrames(run.page, 30);

    // The offline copy: the service worker has cached every file of the build.
    const cached = await run.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      for (let i = 0; i < 100; i++) {
        const keys = await caches.keys();
        if (keys.length > 0) {
          const entries = await (await caches.open(keys[0])).keys();
          if (entries.length >= 8) return entries.length;
        }
        await new Promise((r) => setTimeout(r, 100));
      }
      return 0;
    });
    check(cached >= 8, `the service worker keeps the build for offline play (${cached} files)`);
    const firstErrors = run.errors.slice();
    await run.context.close();

    // The browser again on the same profile, a phone's this time: the save is there.
    run = await launch(profile, true);
    opened = await open(run.page);
    figure(`first frame ${opened.ms} ms after navigation (warm cache), game's own ` +
                `${(opened.state.firstFrameSeconds * 1000).toFixed(0)} ms`);
    state = await waitFor(run.page, 'the main screen', (s) => s.windows.includes('MainView'));
    check(state.prefs.currLevel === 2 && Math.abs(state.prefs.golds - 66.66) < 0.001,
          `the save survives a browser restart (currLevel ${state.prefs.currLevel}, ` +
          `golds ${state.prefs.golds})`);
    const main = await shoot(run.page, 'main');
    await compare(run.page, main, nativeMain, 'the main screen');
    const other = await difference(run.page, main, nativeLevel);
    figure(`the main screen differs from the desktop's level 1 in ` +
                `${(other.share * 100).toFixed(2)}% of pixels`);
    check(other.share > 2 * allowedShare, 'the comparison tells the main screen from level 1');
    state = await waitFrames(run.page, 120);
    figure(`main screen frame CPU ${state.frameCpuMs.toFixed(2)} ms ` +
                `(mean of the last 120 frames)`);

    // The phone's Back key (the browser's back) asks to leave; a finger answers no, then
    // starts the next level.
    await run.page.evaluate(() => history.back());
    await waitFor(run.page, 'the exit dialog', (s) => s.windows.includes('ExitView'));
    await waitFrames(run.page, 30);
    await tap(run.page, 'ExitView/btnNo');
    await waitFor(run.page, 'the dialog gone', (s) => !s.windows.includes('ExitView'));
    await waitFrames(run.page, 30);
    await tap(run.page, 'MainView/btnStart');
    state = await waitFor(run.page, 'level 2', (s) => s.windows.includes('GameView'));
    check(state.session.currLevel === 2, 'Back and taps work by touch: level 2 opens');
    state = await waitFrames(run.page, 150);
    figure(`level 2 (${state.session.currRopes.length} ropes) frame CPU ` +
                `${state.frameCpuMs.toFixed(2)} ms (mean of the last 120 frames)`);

    // Offline: the page and the game load from the service worker's copy.
    await run.context.setOffline(true);
    await run.page.reload();
    await run.page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
    state = await waitFor(run.page, 'the first frame offline', (s) => s.frames > 0, 60000);
    check(state.prefs.currLevel === 2, 'the game plays offline from its cached copy');
    await run.context.setOffline(false);

    const errors = firstErrors.concat(run.errors);
    for (const e of errors) console.log(e);
    check(errors.length === 0, `the page logs no error (${errors.length})`);
    await run.context.close();
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main()
  .catch((e) => {
    failed++;
    console.log(`FAILED: ${e.stack || e}`);
  })
  .finally(() => {
    if (outDir) fs.writeFileSync(path.join(outDir, 'figures.txt'), figures.join('\n') + '\n');
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
  });
