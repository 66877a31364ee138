// What an instance costs on the browser's software WebGL (SwiftShader), the
// reason web/platform/cpu_instancing.js exists: 600 small triangles drawn as one
// instanced draw, as 600 draws, and as one draw of all their vertices, into a
// 1280 x 720 target, each waited for by a one-pixel readback (medians of 15).
// A newer Chromium whose instanced figure is near the merged one no longer needs
// the expansion. Usage: NODE_PATH=tests/web/node_modules node bench/web/instancing.mjs
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(repo, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cradle-instancing-'));
const browser = await puppeteer.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
  headless: true, userDataDir: profile,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run',
         ...(process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const page = await browser.newPage();
  await page.goto('about:blank');
  const figures = await page.evaluate(() => {
    const kCount = 600;
    const canvas = document.createElement('canvas');
    const gl = canvas.getContext('webgl2', {antialias: false, depth: false, alpha: false});
    const renderer = gl.getParameter(gl.getExtension('WEBGL_debug_renderer_info').UNMASKED_RENDERER_WEBGL);
    const compile = (kind, text) => {
      const s = gl.createShader(kind);
      gl.shaderSource(s, '#version 300 es\nprecision highp float;\n' + text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER,
      'layout(location = 0) in vec2 aCorner; layout(location = 1) in vec2 aAt;\n' +
      'void main() { gl_Position = vec4(aCorner + aAt, 0.0, 1.0); }'));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, 'out vec4 o; void main() { o = vec4(1.0); }'));
    gl.linkProgram(program);
    gl.useProgram(program);
    const at = (i) => [(i % 50) / 25 - 1, Math.floor(i / 50) / 10 - 1];
    const buffer = (data) => {
      const b = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, b);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(data), gl.STATIC_DRAW);
      return b;
    };
    const corners = buffer([0, 0, 0.02, 0, 0, 0.02]);
    const offsets = buffer(Array.from({length: kCount}, (_, i) => at(i)).flat());
    const merged = buffer(Array.from({length: kCount}, (_, i) => {
      const [x, y] = at(i);
      return [x, y, x + 0.02, y, x, y + 0.02];
    }).flat());
    const target = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, 1280, 720);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    gl.viewport(0, 0, 1280, 720);
    const pixel = new Uint8Array(4);
    const attrib = (loc, b, divisor) => {
      gl.bindBuffer(gl.ARRAY_BUFFER, b);
      gl.enableVertexAttribArray(loc);
      gl.vertexAttribPointer(loc, 2, gl.FLOAT, false, 0, 0);
      gl.vertexAttribDivisor(loc, divisor);
    };
    const ways = {
      instanced() {
        attrib(0, corners, 0);
        attrib(1, offsets, 1);
        gl.drawArraysInstanced(gl.TRIANGLES, 0, 3, kCount);
      },
      separate() {
        attrib(0, merged, 0);
        gl.disableVertexAttribArray(1);
        gl.vertexAttrib2f(1, 0, 0);
        for (let i = 0; i < kCount; ++i) gl.drawArrays(gl.TRIANGLES, 3 * i, 3);
      },
      merged() {
        attrib(0, merged, 0);
        gl.disableVertexAttribArray(1);
        gl.vertexAttrib2f(1, 0, 0);
        gl.drawArrays(gl.TRIANGLES, 0, 3 * kCount);
      },
    };
    const out = {renderer};
    for (const [name, draw] of Object.entries(ways)) {
      const times = [];
      for (let k = 0; k < 15; ++k) {
        const t0 = performance.now();
        gl.clear(gl.COLOR_BUFFER_BIT);
        draw();
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        times.push(performance.now() - t0);
      }
      out[name] = times.sort((a, b) => a - b)[7];
    }
    return out;
  });
  console.log(figures.renderer);
  for (const name of ['instanced', 'separate', 'merged'])
    console.log(`600 triangles, ${name}: ${figures[name].toFixed(1)} ms`);
} finally {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
}
