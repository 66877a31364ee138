// The web build's figures in headless Chromium (software WebGL 2 through
// SwiftShader), for bench/README.md: the compressed size of what a phone
// downloads, page load to the first drawn frame, and p50/p99 of a GamePlay frame
// at 1280 x 720 (logic and drawing, waited for by reading a pixel back) in the
// view of render_frame's BM_GamePlayFrameOpening: the level as it opens, 60
// frames in. Usage (after scripts/build --web and scripts/setup):
//   NODE_PATH=tests/web/node_modules node bench/web/web_frame.mjs [FRAMES]
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {createRequire} from 'node:module';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(repo, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const web = path.join(repo, 'build-web');
const frames = Number(process.argv[2] || 300);

let total = 0;
for (const f of ['cradle.wasm', 'cradle.data', 'cradle.js', 'cradle-page.js', 'index.html']) {
  const bytes = fs.readFileSync(path.join(web, f));
  const gz = zlib.gzipSync(bytes, {level: 9}).length;
  total += gz;
  console.log(`${f}: ${(bytes.length / 1e6).toFixed(2)} MB, ${(gz / 1e6).toFixed(2)} MB gzip`);
}
console.log(`download, compressed: ${(total / 1e6).toFixed(2)} MB`);

const server = spawn('python3', [path.join(repo, 'scripts/serve-web'), '--port', '0', '--dir', web]);
const base = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = /serving (\S+)/.exec(String(d));
  if (m) resolve(m[1]);
}));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-bench-'));
const browser = await puppeteer.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
  headless: true, userDataDir: profile,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run',
         ...(process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
    await page.goto(base, {waitUntil: 'load'});
    await page.waitForFunction(() => window.cradle && window.cradle.firstFrameMs !== null, {timeout: 60000});
    starts.push(await page.evaluate(() => window.cradle.firstFrameMs));
    await page.close();
  }
  starts.sort((a, b) => a - b);
  console.log(`page load to first drawn frame: median ${starts[2].toFixed(0)} ms (${starts.map((s) => s.toFixed(0)).join(', ')})`);

  const config = {clock: '2026-12-22T10:00:00', seed: 1, device: {screenWidth: 1280, screenHeight: 720}};
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
  await page.goto(`${base}?driver&config=${encodeURIComponent(JSON.stringify(config))}`, {waitUntil: 'load'});
  await page.waitForFunction(() => window.cradle && window.cradle.started, {timeout: 60000});
  const times = await page.evaluate((n) => {
    window.cradle.command('load GamePlay');
    window.cradle.command('frames 60');
    const gl = document.getElementById('canvas').getContext('webgl2');
    const pixel = new Uint8Array(4);
    const out = [];
    for (let i = 0; i < n; ++i) {
      const t0 = performance.now();
      window.cradle.command('frames 1');  // one frame of logic, then the page draws it
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      out.push(performance.now() - t0);
    }
    return out;
  }, frames);
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`GamePlay opening frame at 1280 x 720: p50 ${at(0.5).toFixed(1)} ms, p99 ${at(0.99).toFixed(1)} ms (${frames} frames)`);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
}
