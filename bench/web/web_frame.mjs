// The web build's figures in headless Chromium (software WebGL 2 through
// SwiftShader), for bench/README.md: the compressed size of what a phone
// downloads, page load to the first drawn frame, and p50/p99 of a GamePlay frame
// at 1280 x 720 in the view of render_frame's BM_GamePlayFrameOpening (the level
// as it opens, 60 frames in), against that benchmark run in the same rounds.
//
// A web frame is one driver command `frames 1` (the engine's frame, then the
// page draws it: the picture, then its copy to the canvas) and a one-pixel
// readback of the canvas, which waits until the rasteriser has drawn it. Its
// parts: `issue`, the command (logic in WebAssembly and the GL calls made through
// Emscripten's WebGL layer into Chromium's command buffer), and `raster`, the
// wait in the readback (SwiftShader drawing in the GPU process). Both sides draw
// one sample (the renderer's rule for a CPU rasteriser) and the same shadow map.
//
// Several web builds can be given (e.g. before and after a change): each round
// runs the native benchmark, then every build in turn, each in a fresh page; the
// figures are the medians of the rounds. Usage (after scripts/build --web and
// scripts/build --release):
//   NODE_PATH=tests/web/node_modules node bench/web/web_frame.mjs [--frames N] [--rounds R]
//       [--native PATH|none] [WEB_DIR ...]
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {createRequire} from 'node:module';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(repo, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const value = args[i + 1];
  args.splice(i, 2);
  return value;
};
const frames = Number(option('--frames', 300));
const rounds = Number(option('--rounds', 3));
let native = option('--native', path.join(repo, 'build-release/render_frame'));
if (native === 'none' || !fs.existsSync(native)) {
  if (native !== 'none') console.log(`no native benchmark at ${native}: web figures only`);
  native = null;
}
const webDirs = (args.length ? args : [path.join(repo, 'build-web')]).map((d) => path.resolve(d));

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (x) => (Number.isFinite(x) ? x.toFixed(1) : '-');

let total = 0;
for (const f of ['cradle.wasm', 'cradle.data', 'cradle.js', 'cradle-page.js', 'index.html']) {
  const bytes = fs.readFileSync(path.join(webDirs[0], f));
  const gz = zlib.gzipSync(bytes, {level: 9}).length;
  total += gz;
  console.log(`${f}: ${(bytes.length / 1e6).toFixed(2)} MB, ${(gz / 1e6).toFixed(2)} MB gzip`);
}
console.log(`download, compressed: ${(total / 1e6).toFixed(2)} MB`);

const servers = [];
const serve = (dir) => new Promise((resolve) => {
  const server = spawn('python3', [path.join(repo, 'scripts/serve-web'), '--port', '0', '--dir', dir]);
  servers.push(server);
  server.stdout.on('data', (d) => {
    const m = /serving (\S+)/.exec(String(d));
    if (m) resolve(m[1]);
  });
});
const bases = [];
for (const dir of webDirs) bases.push(await serve(dir));

// The native frame: render_frame's opening view, its own p50/p99 over about 3 s of frames.
function nativeFrame() {
  const out = execFileSync(native, ['--benchmark_filter=BM_GamePlayFrameOpening', '--benchmark_format=json'],
                           {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
  const run = JSON.parse(out).benchmarks[0];
  return {p50: run.p50_ms, p99: run.p99_ms, drawCalls: run.draw_calls, samples: run.samples};
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-bench-'));
const browser = await puppeteer.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
  headless: true, userDataDir: profile,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run',
         ...(process.getuid() === 0 ? ['--no-sandbox'] : [])],
});

// One web build's frames in a fresh page: per-frame totals and parts, the
// picture's sample count and the draw calls of one frame as WebGL receives them.
async function webFrames(base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(() => {
    const proto = WebGL2RenderingContext.prototype;
    const seen = window.cradleBench = {samples: 1, counting: false, draws: 0};
    const realStorage = proto.renderbufferStorageMultisample;
    proto.renderbufferStorageMultisample = function (target, samples, ...rest) {
      seen.samples = Math.max(seen.samples, samples);
      return realStorage.call(this, target, samples, ...rest);
    };
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
      const real = proto[name];
      proto[name] = function (...a) {
        if (seen.counting) ++seen.draws;
        return real.apply(this, a);
      };
    }
  });
  const config = {clock: '2026-12-22T10:00:00', seed: 1, device: {screenWidth: 1280, screenHeight: 720}};
  await page.goto(`${base}?driver&config=${encodeURIComponent(JSON.stringify(config))}`, {waitUntil: 'load'});
  await page.waitForFunction(() => window.cradle && window.cradle.started, {timeout: 60000});
  const result = await page.evaluate((n) => {
    window.cradle.command('load GamePlay');
    window.cradle.command('frames 60');
    const gl = document.getElementById('canvas').getContext('webgl2');
    const pixel = new Uint8Array(4);
    window.cradleBench.counting = true;
    window.cradle.command('frames 1');
    window.cradleBench.counting = false;
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    const totals = [], issue = [], raster = [];
    for (let i = 0; i < n; ++i) {
      const t0 = performance.now();
      window.cradle.command('frames 1');
      const t1 = performance.now();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      const t2 = performance.now();
      totals.push(t2 - t0);
      issue.push(t1 - t0);
      raster.push(t2 - t1);
    }
    return {totals, issue, raster, samples: window.cradleBench.samples, draws: window.cradleBench.draws};
  }, frames);
  await context.close();
  const sorted = (v) => [...v].sort((a, b) => a - b);
  const t = sorted(result.totals), i = sorted(result.issue), r = sorted(result.raster);
  return {p50: at(t, 0.5), p99: at(t, 0.99), issue: at(i, 0.5), raster: at(r, 0.5), samples: result.samples,
          drawCalls: result.draws};
}

try {
  const starts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 1});
    await page.goto(bases[0], {waitUntil: 'load'});
    await page.waitForFunction(() => window.cradle && window.cradle.firstFrameMs !== null, {timeout: 60000});
    starts.push(await page.evaluate(() => window.cradle.firstFrameMs));
    await page.close();
  }
  console.log(`page load to first drawn frame: median ${median(starts).toFixed(0)} ms (${starts.map((s) => s.toFixed(0)).join(', ')})`);

  const nativeRuns = [], webRuns = webDirs.map(() => []);
  for (let round = 1; round <= rounds; ++round) {
    const load = os.loadavg()[0].toFixed(1);
    if (native) {
      const n = nativeFrame();
      nativeRuns.push(n);
      console.log(`round ${round} (load ${load}): native p50 ${ms(n.p50)} ms, p99 ${ms(n.p99)} ms (${n.drawCalls} draw calls, ${n.samples} sample)`);
    }
    for (let w = 0; w < webDirs.length; ++w) {
      const f = await webFrames(bases[w]);
      webRuns[w].push(f);
      console.log(`round ${round}: ${webDirs[w]}: p50 ${ms(f.p50)} ms, p99 ${ms(f.p99)} ms ` +
                  `(issue ${ms(f.issue)}, raster ${ms(f.raster)}; ${f.drawCalls} draw calls, ${f.samples} sample)`);
    }
  }
  const nativeP50 = median(nativeRuns.map((n) => n.p50)), nativeP99 = median(nativeRuns.map((n) => n.p99));
  if (native) console.log(`native opening frame (llvmpipe): p50 ${ms(nativeP50)} ms, p99 ${ms(nativeP99)} ms`);
  for (let w = 0; w < webDirs.length; ++w) {
    const runs = webRuns[w];
    const p50 = median(runs.map((f) => f.p50)), p99 = median(runs.map((f) => f.p99));
    const ratio = native ? `: ${(p50 / nativeP50).toFixed(2)}x / ${(p99 / nativeP99).toFixed(2)}x native` : '';
    console.log(`${webDirs[w]}: GamePlay opening frame at 1280 x 720: p50 ${ms(p50)} ms, p99 ${ms(p99)} ms ` +
                `(issue ${ms(median(runs.map((f) => f.issue)))}, raster ${ms(median(runs.map((f) => f.raster)))})${ratio}`);
  }
} finally {
  await browser.close();
  for (const s of servers) s.kill();
  fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
}
