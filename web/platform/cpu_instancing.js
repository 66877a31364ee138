// Instanced draws on a CPU rasteriser beneath the browser's WebGL (SwiftShader,
// Chromium's software WebGL): it runs its whole per-draw setup once for every
// instance, so 600 instances of a triangle cost as much as 600 draws (about
// 20 us each) where one draw of the same triangles costs under a millisecond
// (bench/web/instancing.mjs). Here such a draw becomes one plain draw of the
// same triangles, in the same order, by the same program: the instances'
// vertices are laid out one after another, each vertex carrying its instance's
// attributes. Buffers are mirrored on the page to build them; the repeated mesh
// and index streams are kept between frames, the instances' attributes are
// written each draw.
//
// A draw is passed through unchanged when it cannot be expanded exactly: its
// program reads gl_InstanceID or gl_VertexID, it draws strips or fans, an
// attribute advances more slowly than once per instance, or a buffer it reads
// was written in a way not mirrored. On a GPU nothing is wrapped.
mergeInto(LibraryManager.library, {
  cradle_expand_cpu_instances__deps: ['$GL'],
  cradle_expand_cpu_instances: function (handle) {
    const gl = GL.getContext(handle).GLctx;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    if (renderer.indexOf('SwiftShader') < 0) return 0;

    const ARRAY = gl.ARRAY_BUFFER, ELEMENTS = gl.ELEMENT_ARRAY_BUFFER;
    const real = {};
    const wrap = (name, fn) => { real[name] = gl[name].bind(gl); gl[name] = fn; };

    // What the page's calls left bound: buffers by target (the element buffer
    // is the vertex array's), vertex arrays with their attributes, programs.
    const mirrors = new Map();  // WebGLBuffer -> {bytes, version}
    const bound = new Map();    // target -> WebGLBuffer (all but ELEMENT_ARRAY_BUFFER)
    const arrays = new Map();   // WebGLVertexArrayObject or null -> {attribs, elements}
    const arrayState = (vao) => {
      let s = arrays.get(vao);
      if (!s) arrays.set(vao, s = {attribs: [], elements: null});
      return s;
    };
    let vao = null;
    let program = null;
    const sources = new Map();   // WebGLShader -> source text
    const attached = new Map();  // WebGLProgram -> Set of shaders
    const readsIds = new Map();  // WebGLProgram -> whether it reads gl_InstanceID or gl_VertexID
    let version = 0;

    const boundTo = (target) => (target === ELEMENTS ? arrayState(vao).elements : bound.get(target) || null);
    const viewBytes = (src, offset, length) => {
      if (src instanceof ArrayBuffer) return new Uint8Array(src);
      const size = src.BYTES_PER_ELEMENT || 1;
      const start = (offset || 0) * size;
      const end = length ? start + length * size : src.byteLength;
      return new Uint8Array(src.buffer, src.byteOffset + start, end - start);
    };

    wrap('bindBuffer', (target, buffer) => {
      if (target === ELEMENTS) arrayState(vao).elements = buffer;
      else bound.set(target, buffer);
      real.bindBuffer(target, buffer);
    });
    wrap('bindBufferBase', (target, index, buffer) => {
      bound.set(target, buffer);
      real.bindBufferBase(target, index, buffer);
    });
    wrap('bindBufferRange', (target, index, buffer, offset, size) => {
      bound.set(target, buffer);
      real.bindBufferRange(target, index, buffer, offset, size);
    });
    wrap('bufferData', (target, data, usage, srcOffset, length) => {
      const buffer = boundTo(target);
      const m = buffer && mirrors.get(buffer);
      if (m && typeof data === 'number' && m.bytes.length === data) {
        // A store made anew each frame at the same size (a buffer rewritten every frame).
        m.bytes.fill(0);
        m.version = ++version;
      } else if (buffer) {
        const bytes = typeof data === 'number' ? new Uint8Array(data)
                      : data ? viewBytes(data, srcOffset, length).slice() : new Uint8Array(0);
        mirrors.set(buffer, {bytes: bytes, version: ++version});
      }
      if (srcOffset === undefined) real.bufferData(target, data, usage);
      else real.bufferData(target, data, usage, srcOffset, length);
    });
    wrap('bufferSubData', (target, dstOffset, data, srcOffset, length) => {
      const m = mirrors.get(boundTo(target));
      if (m) {
        const bytes = viewBytes(data, srcOffset, length);
        if (dstOffset + bytes.length <= m.bytes.length) m.bytes.set(bytes, dstOffset);
        m.version = ++version;
      }
      if (srcOffset === undefined) real.bufferSubData(target, dstOffset, data);
      else real.bufferSubData(target, dstOffset, data, srcOffset, length);
    });
    wrap('copyBufferSubData', (readTarget, writeTarget, readOffset, writeOffset, size) => {
      const from = mirrors.get(boundTo(readTarget)), to = mirrors.get(boundTo(writeTarget));
      if (to && from) {
        to.bytes.set(from.bytes.subarray(readOffset, readOffset + size), writeOffset);
        to.version = ++version;
      } else if (to) {
        mirrors.delete(boundTo(writeTarget));  // written from what is not mirrored
      }
      real.copyBufferSubData(readTarget, writeTarget, readOffset, writeOffset, size);
    });
    wrap('deleteBuffer', (buffer) => {
      mirrors.delete(buffer);
      real.deleteBuffer(buffer);
    });
    wrap('bindVertexArray', (array) => {
      vao = array;
      real.bindVertexArray(array);
    });
    wrap('deleteVertexArray', (array) => {
      arrays.delete(array);
      if (vao === array) vao = null;
      real.deleteVertexArray(array);
    });
    const attrib = (loc) => {
      const list = arrayState(vao).attribs;
      return list[loc] || (list[loc] = {enabled: false, divisor: 0, buffer: null});
    };
    wrap('enableVertexAttribArray', (loc) => { attrib(loc).enabled = true; real.enableVertexAttribArray(loc); });
    wrap('disableVertexAttribArray', (loc) => { attrib(loc).enabled = false; real.disableVertexAttribArray(loc); });
    wrap('vertexAttribDivisor', (loc, divisor) => { attrib(loc).divisor = divisor; real.vertexAttribDivisor(loc, divisor); });
    wrap('vertexAttribPointer', (loc, size, type, normalized, stride, offset) => {
      Object.assign(attrib(loc), {buffer: bound.get(ARRAY) || null, size: size, type: type, normalized: normalized,
                                  stride: stride, offset: offset, integer: false});
      real.vertexAttribPointer(loc, size, type, normalized, stride, offset);
    });
    wrap('vertexAttribIPointer', (loc, size, type, stride, offset) => {
      Object.assign(attrib(loc), {buffer: bound.get(ARRAY) || null, size: size, type: type, normalized: false,
                                  stride: stride, offset: offset, integer: true});
      real.vertexAttribIPointer(loc, size, type, stride, offset);
    });
    wrap('shaderSource', (shader, text) => { sources.set(shader, String(text)); real.shaderSource(shader, text); });
    wrap('attachShader', (p, shader) => {
      if (!attached.has(p)) attached.set(p, new Set());
      attached.get(p).add(shader);
      real.attachShader(p, shader);
    });
    wrap('linkProgram', (p) => {
      let ids = false;
      for (const s of attached.get(p) || []) ids = ids || /gl_InstanceID|gl_VertexID/.test(sources.get(s) || '');
      readsIds.set(p, ids);
      real.linkProgram(p);
    });
    wrap('useProgram', (p) => { program = p; real.useProgram(p); });

    // The expanded streams, kept by what they hold: a mesh's vertices repeated,
    // or a draw's indices offset per instance (least recently used dropped).
    const kept = new Map();  // key -> {buffer, instances}
    const keepLimit = 64;
    const keptBuffer = (key, instances, build) => {
      let k = kept.get(key);
      if (k) kept.delete(key);
      if (!k) k = {buffer: gl.createBuffer(), instances: 0};
      kept.set(key, k);
      if (kept.size > keepLimit) {
        const oldest = kept.keys().next().value;
        real.deleteBuffer(kept.get(oldest).buffer);
        kept.delete(oldest);
      }
      if (k.instances < instances) {
        // Room for more than asked: the count seen from the camera changes by a few.
        const room = Math.max(instances, Math.ceil(k.instances * 1.5));
        const target = key.charAt(0) === 'i' ? ELEMENTS : ARRAY;
        real.bindBuffer(target, k.buffer);
        real.bufferData(target, build(room), gl.STATIC_DRAW);
        k.instances = room;
      }
      return k.buffer;
    };
    const perInstance = [];  // scratch buffers for the instances' attributes, one per group in a draw
    let written = new Uint8Array(0);  // their contents, kept between draws
    const scratchArray = gl.createVertexArray();
    let scratchEnabled = [];

    const typeBytes = (type) => {
      switch (type) {
        case gl.BYTE: case gl.UNSIGNED_BYTE: return 1;
        case gl.SHORT: case gl.UNSIGNED_SHORT: case gl.HALF_FLOAT: return 2;
        default: return 4;
      }
    };
    const packed = (type) => type === gl.INT_2_10_10_10_REV || type === gl.UNSIGNED_INT_2_10_10_10_REV;
    // Repeats the first `block` bytes of `out` up to `length`.
    const repeat = (out, start, block, length) => {
      let filled = block;
      while (filled < length) {
        const n = Math.min(filled, length - filled);
        out.copyWithin(start + filled, start, start + n);
        filled += n;
      }
    };

    // Draws `instances` instances of vertices `indices` (null: `first`..`first + count`)
    // as one plain draw; false when it cannot be done exactly.
    const expand = (mode, count, indices, first, instances, indexKey) => {
      if (mode !== gl.TRIANGLES && mode !== gl.LINES && mode !== gl.POINTS) return false;
      if (!program || readsIds.get(program)) return false;
      let lo = first, hi = first + count - 1;
      if (indices) {
        lo = Infinity;
        hi = -1;
        const restart = indices.BYTES_PER_ELEMENT === 1 ? 0xFF : indices.BYTES_PER_ELEMENT === 2 ? 0xFFFF : 0xFFFFFFFF;
        for (let i = 0; i < indices.length; ++i) {
          const v = indices[i];
          if (v === restart) continue;
          if (v < lo) lo = v;
          if (v > hi) hi = v;
        }
        if (hi < lo) return false;
      }
      const span = hi - lo + 1;
      if (span * instances > (1 << 22)) return false;

      // The enabled attributes, grouped by buffer, stride and divisor.
      const groups = [];
      const state = arrayState(vao);
      for (let loc = 0; loc < state.attribs.length; ++loc) {
        const a = state.attribs[loc];
        if (!a || !a.enabled) continue;
        if (a.divisor > 1 || !a.buffer) return false;
        const mirror = mirrors.get(a.buffer);
        if (!mirror) return false;
        const bytes = packed(a.type) ? 4 : a.size * typeBytes(a.type);
        const stride = a.stride || bytes;
        let g = groups.find((h) => h.buffer === a.buffer && h.stride === stride && h.divisor === a.divisor);
        if (!g) groups.push(g = {buffer: a.buffer, mirror: mirror, stride: stride, divisor: a.divisor, attrs: [], lo: Infinity, hi: 0});
        g.attrs.push({loc: loc, a: a});
        g.lo = Math.min(g.lo, a.offset);
        g.hi = Math.max(g.hi, a.offset + bytes);
      }
      for (const g of groups) {
        if (g.hi - g.lo > g.stride) return false;
        const last = g.divisor ? instances - 1 : hi;
        if (g.lo + last * g.stride + (g.hi - g.lo) > g.mirror.bytes.length) return false;
      }

      real.bindVertexArray(scratchArray);
      try {
        const enabled = [];
        let scratch = 0;
        for (const g of groups) {
          const record = g.hi - g.lo;
          let buffer, stride;
          if (g.divisor === 0) {
            // The mesh's vertices lo..hi, repeated once per instance.
            stride = g.stride;
            const block = span * stride;
            const src = g.lo + lo * stride;
            buffer = keptBuffer('v' + g.mirror.version + ':' + src + ':' + block, instances, (n) => {
              const out = new Uint8Array(block * n);
              out.set(g.mirror.bytes.subarray(src, Math.min(src + block, g.mirror.bytes.length)));
              repeat(out, 0, block, out.length);
              return out;
            });
          } else {
            // Each instance's attributes, repeated for each of its vertices.
            stride = record;
            const size = record * span * instances;
            if (written.length < size) written = new Uint8Array(Math.max(size, written.length * 2));
            const out = written;
            const bytes = g.mirror.bytes;
            for (let k = 0; k < instances; ++k) {
              const at = k * span * record, src = g.lo + k * g.stride;
              out.set(bytes.subarray(src, src + record), at);
              repeat(out, at, record, span * record);
            }
            if (!perInstance[scratch]) perInstance[scratch] = gl.createBuffer();
            buffer = perInstance[scratch++];
            real.bindBuffer(ARRAY, buffer);
            real.bufferData(ARRAY, out, gl.STREAM_DRAW, 0, size);
          }
          real.bindBuffer(ARRAY, buffer);
          for (const at of g.attrs) {
            const loc = at.loc, a = at.a;
            real.enableVertexAttribArray(loc);
            if (a.integer) real.vertexAttribIPointer(loc, a.size, a.type, stride, a.offset - g.lo);
            else real.vertexAttribPointer(loc, a.size, a.type, a.normalized, stride, a.offset - g.lo);
            enabled[loc] = true;
          }
        }
        for (let loc = 0; loc < scratchEnabled.length; ++loc)
          if (scratchEnabled[loc] && !enabled[loc]) real.disableVertexAttribArray(loc);
        scratchEnabled = enabled;

        if (indices) {
          const restart = indices.BYTES_PER_ELEMENT === 1 ? 0xFF : indices.BYTES_PER_ELEMENT === 2 ? 0xFFFF : 0xFFFFFFFF;
          const elements = keptBuffer('i' + indexKey + ':' + lo + ':' + span, instances, (n) => {
            const out = new Uint32Array(count * n);
            for (let k = 0; k < n; ++k) {
              const base = k * span - lo, at = k * count;
              for (let i = 0; i < count; ++i) {
                const v = indices[i];
                out[at + i] = v === restart ? 0xFFFFFFFF : v + base;
              }
            }
            return out;
          });
          real.bindBuffer(ELEMENTS, elements);
          gl.drawElements(mode, count * instances, gl.UNSIGNED_INT, 0);
        } else {
          gl.drawArrays(mode, 0, count * instances);
        }
      } finally {
        real.bindVertexArray(vao);
        real.bindBuffer(ARRAY, bound.get(ARRAY) || null);
      }
      return true;
    };

    // An expansion that fails midway (out of memory) leaves the draw to the rasteriser as it is.
    let warned = false;
    const expanded = (mode, count, indices, first, instances, indexKey) => {
      try {
        return expand(mode, count, indices, first, instances, indexKey);
      } catch (e) {
        if (!warned) console.warn('cradle: instanced draws are left as they are: ' + e);
        warned = true;
        return false;
      }
    };

    wrap('drawElementsInstanced', (mode, count, type, offset, instances) => {
      if (instances > 1 && count > 0) {
        const elements = arrayState(vao).elements;
        const m = elements && mirrors.get(elements);
        const View = type === gl.UNSIGNED_BYTE ? Uint8Array : type === gl.UNSIGNED_SHORT ? Uint16Array : Uint32Array;
        if (m && offset % View.BYTES_PER_ELEMENT === 0 && offset + count * View.BYTES_PER_ELEMENT <= m.bytes.length) {
          const indices = new View(m.bytes.buffer, m.bytes.byteOffset + offset, count);
          if (expanded(mode, count, indices, 0, instances, m.version + ':' + type + ':' + offset + ':' + count)) return;
        }
      }
      real.drawElementsInstanced(mode, count, type, offset, instances);
    });
    wrap('drawArraysInstanced', (mode, first, count, instances) => {
      if (instances > 1 && count > 0 && expanded(mode, count, null, first, instances, '')) return;
      real.drawArraysInstanced(mode, first, count, instances);
    });
    return 1;
  },
});
