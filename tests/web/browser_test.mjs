// The web build in a real browser: Debian's Chromium, headless, WebGL 2 on its
// software renderer, driven through puppeteer-core. Serves build-web/ with
// scripts/serve-web and checks, as a player's phone would see them: start-up to
// the menu; a level walked by keys and finished by a click on its button; coins
// and the unlocked level still there after a reload; a finger's tap on a 2400 x
// 1080 screen filled without bars; and the canvas matching the native off-screen
// screenshot of the same frame. Prints one line per check; exits 1 on the first
// failure. Usage: node browser_test.mjs REPO_DIR WEB_DIR NATIVE_CRADLE
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [repo, webDir, nativeCradle] = process.argv.slice(2);
const kStartMs = 60000;    // the module loads and the first frame is drawn
const kCommandMs = 120000; // one driver command (the start-up scene runs ~800 frames)
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-web-'));
const children = [];
let browser = null;

function fail(message) {
  console.error('FAIL: ' + message);
  cleanup();
  process.exit(1);
}
function cleanup() {
  if (browser) browser.process()?.kill('SIGKILL');
  for (const c of children) c.kill('SIGKILL');
  // A killed browser's helper processes may still be writing its profile: the
  // test's verdict stands whatever is left in the temporary folder.
  try {
    fs.rmSync(work, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  } catch (e) {
    console.error(`note: could not remove ${work}: ${e.message}`);
  }
}
function check(ok, what) {
  if (!ok) fail(what);
  console.log('ok: ' + what);
}

// A UI object's centre in output pixels: its rect's offset from the canvas centre
// (y up), on a canvas scaled to the output's height (see engine/render/viewport.h).
function scenePoint(scene, objectPath, width, height) {
  const doc = JSON.parse(fs.readFileSync(path.join(repo, 'scenes', scene + '.json'), 'utf8'));
  let list = doc.objects, node = null;
  for (const name of objectPath.split('/')) {
    node = (list || []).find((o) => o.name === name);
    if (!node) fail(`${scene}: no object ${objectPath}`);
    list = node.children;
  }
  const [ox, oy] = node.rect.position;
  const scale = width / height >= 1280 / 720 ? height / 720 : width / 1280;
  return {x: width / 2 + ox * scale, y: height / 2 - oy * scale};
}

async function serve() {
  const server = spawn('python3', [path.join(repo, 'scripts/serve-web'), '--port', '0', '--dir', webDir]);
  children.push(server);
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = /serving (\S+)/.exec(String(d));
      if (m) resolve(m[1]);
    });
    server.on('exit', (code) => reject(new Error('serve-web ended with ' + code)));
  });
}

async function open(url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  page.setDefaultTimeout(kCommandMs);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.cradle && (window.cradle.firstFrameMs !== null || window.cradle.fault),
                             {timeout: kStartMs});
  const fault = await page.evaluate(() => window.cradle.fault);
  if (fault) fail('the page did not start: ' + fault);
  return page;
}

async function command(page, line) {
  const answer = await page.evaluate((l) => window.cradle.command(l), line);
  if (!answer || !answer.ok) fail(`"${line}" answered ${JSON.stringify(answer)}`);
  return answer;
}

// The canvas's pixels and those of a PNG file, compared in the page: the mean
// difference per channel (0..255) and the share of pixels off by more than 64.
async function compareWithPng(page, pngFile) {
  const png = fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (b64) => {
    const load = (src) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = src; });
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height).data;
    };
    const canvas = document.getElementById('canvas');
    const web = await load(canvas.toDataURL('image/png'));
    const native = await load('data:image/png;base64,' + b64);
    if (web.width !== native.width || web.height !== native.height)
      return {size: `${web.width}x${web.height} against ${native.width}x${native.height}`};
    const a = pixels(web), b = pixels(native);
    let sum = 0, off = 0;
    for (let i = 0; i < a.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) { const d = Math.abs(a[i + c] - b[i + c]); sum += d; worst = Math.max(worst, d); }
      if (worst > 64) ++off;
    }
    const n = a.length / 4;
    return {mean: sum / (n * 3), off: off / n};
  }, png);
}

// Where `actual` lacks what `expected` names (objects member by member, lists
// element by element), as the native playtests compare; empty when it holds it.
function mismatch(expected, actual, at) {
  if (expected && typeof expected === 'object' && !Array.isArray(expected)) {
    if (!actual || typeof actual !== 'object' || Array.isArray(actual)) return `${at}: expected an object, got ${JSON.stringify(actual)}`;
    for (const k of Object.keys(expected)) {
      const m = mismatch(expected[k], actual[k], `${at}.${k}`);
      if (m) return m;
    }
    return '';
  }
  if (Array.isArray(expected)) {
    if (!Array.isArray(actual) || actual.length !== expected.length) return `${at}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`;
    for (let i = 0; i < expected.length; ++i) {
      const m = mismatch(expected[i], actual[i], `${at}[${i}]`);
      if (m) return m;
    }
    return '';
  }
  return JSON.stringify(expected) === JSON.stringify(actual) ? '' : `${at}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`;
}

// Each playtest of tests/playtests in a fresh page with storage of its own, its
// answers held to NAME.expected as `cradle run`'s are.
async function playtests(base) {
  const dir = path.join(repo, 'tests/playtests');
  for (const name of fs.readdirSync(dir).filter((f) => f.endsWith('.script')).map((f) => f.slice(0, -7)).sort()) {
    const read = (ext) => fs.readFileSync(path.join(dir, name + ext), 'utf8').split('\n');
    const config = fs.existsSync(path.join(dir, name + '.config.json')) ? read('.config.json').join('\n').trim() : null;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
    page.setDefaultTimeout(kCommandMs);
    await page.goto(`${base}?driver${config ? '&config=' + encodeURIComponent(config) : ''}`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.cradle && (window.cradle.started || window.cradle.fault), {timeout: kStartMs});
    const answers = await page.evaluate((lines) => lines.map((l) => window.cradle.command(l)).filter((a) => a !== null), read('.script'));
    const expected = read('.expected').filter((l) => l.trim() && !l.startsWith('#')).map((l) => JSON.parse(l));
    let fault = answers.length === expected.length ? '' : `${answers.length} answers for ${expected.length} expected`;
    for (let i = 0; i < expected.length && !fault; ++i) fault = mismatch(expected[i], answers[i], `line ${i + 1}`);
    await context.close();
    check(!fault, `the ${name} playtest answers in the browser as with cradle run${fault ? ': ' + fault : ''}`);
  }
}

try {
  const config = {clock: '2026-12-22T10:00:00', seed: 7, device: {memoryMB: 4096, screenWidth: 1280, screenHeight: 720}};
  const base = await serve();
  const driverUrl = `${base}?driver&config=${encodeURIComponent(JSON.stringify(config))}`;
  browser = await puppeteer.launch({
    executablePath: process.env.CRADLE_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
    headless: true,
    userDataDir: path.join(work, 'profile'),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run',
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });

  // Start-up to the menu, and the same frame as the native off-screen screenshot.
  let page = await open(driverUrl, {width: 1280, height: 720, deviceScaleFactor: 1});
  const startMs = await page.evaluate(() => window.cradle.firstFrameMs);
  console.log(`page load to first drawn frame: ${startMs.toFixed(0)} ms`);
  await command(page, 'until-scene MainMenu 20');
  await command(page, 'frames 2');
  check((await command(page, 'scene')).scene === 'MainMenu', 'start-up reaches the menu');

  const script = path.join(work, 'shot.script'), cfgFile = path.join(work, 'shot.json'), shot = path.join(work, 'native.png');
  fs.writeFileSync(cfgFile, JSON.stringify(config));
  fs.writeFileSync(script, `until-scene MainMenu 20\nframes 2\nscreenshot ${shot}\n`);
  execFileSync(nativeCradle, ['run', '--config', cfgFile, '--script', script], {stdio: ['ignore', 'ignore', 'ignore']});
  const diff = await compareWithPng(page, shot);
  console.log(`canvas against the native screenshot: ${JSON.stringify(diff)}`);
  check(!diff.size && diff.mean < 4 && diff.off < 0.02, 'the canvas matches the native off-screen screenshot of the same frame');

  // A click on the canvas presses the daily reward's Close button; the first
  // gesture starts the sound (the menu's music loops).
  const sounding = () => page.evaluate(() => {
    const a = Module.cradleAudio;
    return a ? Object.values(a.voices).filter((v) => v.node).length : 0;
  });
  check(await sounding() === 0, 'nothing sounds before the player\'s first gesture');
  const close = scenePoint('MainMenu', 'Canvas/DailyReward/CloseButton', 1280, 720);
  await page.mouse.click(close.x, close.y);
  await command(page, 'frames 2');
  const reward = await command(page, 'object Canvas/DailyReward');
  check(reward.value.active === false, 'a click on the canvas presses the Close button');
  await page.waitForFunction(() => Object.values(Module.cradleAudio.voices).some((v) => v.node), {timeout: 10000})
    .catch(() => fail('no sound after the first click'));
  check(await sounding() > 0, 'the first click starts the sound');

  // A hidden tab is the app going to the background: unfocused, and a reminder is scheduled.
  await command(page, 'notifications');
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await command(page, 'frames 1');
  const reminders = await command(page, 'notifications');
  await setHidden(false);
  await command(page, 'frames 1');
  check(Array.isArray(reminders.value) && reminders.value.length > 0,
        `hiding the page schedules a reminder (${JSON.stringify(reminders).slice(0, 160)})`);

  // A level walked by keys to its end.
  await command(page, 'tap Canvas/ToonBabyMainMenu/ClassicModeButton');
  await command(page, 'frames 1');
  await command(page, 'tap Canvas/ClassicMode/Levels/0');
  await command(page, 'tap Canvas/ClassicMode/PlayButton');
  await command(page, 'until-scene GamePlay 60');
  await command(page, 'frames 2');
  await command(page, 'tap Canvas/InstructionsPanel/OkButton');
  await command(page, 'frames 2');
  await page.keyboard.down('ArrowUp');
  let arrived = false;
  for (let i = 0; i < 40 && !arrived; ++i) {
    await command(page, 'frames 15');
    arrived = (await command(page, 'object Canvas/TaskCompleteButton')).value.active;
  }
  await page.keyboard.up('ArrowUp');
  check(arrived, 'walking by the Up key reaches the level\'s zone');
  const done = scenePoint('GamePlay', 'Canvas/TaskCompleteButton', 1280, 720);
  await page.mouse.click(done.x, done.y);
  // She lays the baby in the cot (a second's pose), then the level completes.
  await command(page, 'seconds 2.1');
  check((await command(page, 'get GameManager.isComplete')).value === true, 'the level is complete');
  await command(page, 'seconds 2.1');
  const coins = (await command(page, 'pref get Coins')).value;
  const unlocked = (await command(page, 'pref get Level1')).value;
  check(coins > 0 && unlocked === 'Unlocked', `the level paid ${coins} coins and unlocked the next one`);

  // A reload keeps what was stored, once it has reached IndexedDB.
  await page.waitForFunction(() => window.cradle.stored(), {timeout: kStartMs});
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.cradle && window.cradle.started, {timeout: kStartMs});
  console.log('after the reload: ' + JSON.stringify([await command(page, 'pref get Coins'), await command(page, 'pref get Level1')]));
  check((await command(page, 'pref get Coins')).value === coins &&
        (await command(page, 'pref get Level1')).value === 'Unlocked', 'coins and the unlocked level are still there after a reload');

  // A reload in the middle of writes (their copy to IndexedDB under way) loses nothing written before them.
  await page.evaluate(() => { for (let i = 0; i < 50; ++i) window.cradle.command(`pref set Scratch int ${i}`); });
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => window.cradle && window.cradle.started, {timeout: kStartMs});
  const scratch = (await command(page, 'pref get Scratch')).value;
  check((await command(page, 'pref get Coins')).value === coins &&
        (await command(page, 'pref get Level1')).value === 'Unlocked' && (scratch === null || (scratch >= 0 && scratch < 50)),
        `a reload during writes keeps what was stored before them (the last write read back as ${scratch})`);
  await page.close();

  // A phone's 2400 x 1080 screen: the canvas fills it, and a finger presses Close.
  const phone = {width: 2400, height: 1080, deviceScaleFactor: 1, isMobile: true, hasTouch: true};
  page = await open(driverUrl, phone);
  await command(page, 'until-scene MainMenu 20');
  await command(page, 'frames 2');
  const fill = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {width: c.width, height: c.height, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
            innerWidth: window.innerWidth, innerHeight: window.innerHeight};
  });
  check(fill.width === 2400 && fill.height === 1080 && fill.left === 0 && fill.top === 0 &&
        fill.right === fill.innerWidth && fill.bottom === fill.innerHeight, `the canvas fills 2400 x 1080 (${JSON.stringify(fill)})`);
  const edges = await page.evaluate(() => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => {
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      // Bars would be columns of one colour at the sides: count the colours there,
      // and the share of black (the page behind the canvas).
      const column = (x) => { const d = g.getImageData(x, 0, 1, c.height).data; const s = new Set(); let black = 0;
                              for (let i = 0; i < d.length; i += 4) {
                                s.add(`${d[i]},${d[i + 1]},${d[i + 2]}`);
                                if (d[i] + d[i + 1] + d[i + 2] < 12) ++black;
                              }
                              return {colours: s.size, black: black / c.height}; };
      resolve({left: column(2), right: column(c.width - 3)});
    };
    img.src = document.getElementById('canvas').toDataURL('image/png');
  }));
  check(edges.left.colours > 1 && edges.right.colours > 1 && edges.left.black < 0.1 && edges.right.black < 0.1, `the picture reaches both sides, no bars (${JSON.stringify(edges)})`);
  const phoneClose = scenePoint('MainMenu', 'Canvas/DailyReward/CloseButton', 2400, 1080);
  await page.touchscreen.tap(phoneClose.x, phoneClose.y);
  await command(page, 'frames 2');
  check((await command(page, 'object Canvas/DailyReward')).value.active === false, 'a finger\'s tap presses the Close button');
  await page.close();

  // A level's world (instanced shapes, models, shadows) as the native build draws
  // it, with storage of its own on both sides.
  {
    const context = await browser.createBrowserContext();
    const world = await context.newPage();
    await world.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
    world.setDefaultTimeout(kCommandMs);
    await world.goto(driverUrl, {waitUntil: 'load'});
    await world.waitForFunction(() => window.cradle && window.cradle.started, {timeout: kStartMs});
    await command(world, 'load GamePlay');
    await command(world, 'frames 60');
    const levelShot = path.join(work, 'level.png'), levelScript = path.join(work, 'level.script');
    fs.writeFileSync(levelScript, `load GamePlay\nframes 60\nscreenshot ${levelShot}\n`);
    execFileSync(nativeCradle, ['run', '--config', cfgFile, '--script', levelScript], {stdio: ['ignore', 'ignore', 'ignore']});
    const levelDiff = await compareWithPng(world, levelShot);
    console.log(`level canvas against the native screenshot: ${JSON.stringify(levelDiff)}`);
    check(!levelDiff.size && levelDiff.mean < 4 && levelDiff.off < 0.02,
          'the level\'s world matches the native off-screen screenshot of the same frame');
    await context.close();
  }

  // A browser without WebGL 2 is told so on screen, in one sentence.
  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  await page.goto(base, {waitUntil: 'load'});
  await page.waitForFunction(() => window.cradle && window.cradle.fault, {timeout: kStartMs});
  const said = await page.evaluate(() => {
    const el = document.getElementById('fault');
    return {text: el.textContent, shown: getComputedStyle(el).display !== 'none'};
  });
  check(said.shown && /no WebGL 2\.$/.test(said.text) && said.text.split('. ').length === 1,
        `without WebGL 2 the page says so: "${said.text}"`);
  await page.close();

  await playtests(base);
  await browser.close();
  browser = null;
  cleanup();
  console.log('browser test passed');
} catch (e) {
  fail(e.stack || String(e));
}
