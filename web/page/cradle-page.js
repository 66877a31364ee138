// The page around the module: its options from the address, the one-sentence
// fault when the game cannot start, the times of start-up, and `cradle.command`,
// the scripted driver for playtests (the same JSON answers as `cradle run`).
//
// Address options, for tests and playtests on a page served from this machine
// only (a shared link cannot change where the game's links lead or what it
// stores): ?driver (no frame runs but by command), &config=JSON (a run config, as
// `cradle run --config` takes from a file).
'use strict';
(function () {
  const local = ['localhost', '127.0.0.1', '[::1]'].includes(window.location.hostname);
  const params = new URLSearchParams(local ? window.location.search : '');
  const args = [];
  if (params.has('driver')) args.push('--driver');
  const config = params.get('config');
  if (config !== null) args.push('--config', '/run-config.json');

  const showFault = (sentence) => {
    const el = document.getElementById('fault');
    el.textContent = sentence;
    el.style.display = 'block';
    window.cradle.fault = sentence;
  };

  window.cradle = {
    started: false,
    fault: null,
    firstFrameMs: null,  // page load to the first drawn frame
    // Whether everything stored so far has reached IndexedDB.
    stored() {
      const s = Module.cradleSync;
      return !!s && !s.running && !s.again && s.done > 0;
    },
    command(line) {
      if (!window.cradle.started) return {ok: false, error: 'the game has not started'};
      const answer = Module.ccall('cradle_command', 'string', ['string'], [String(line)]);
      return answer ? JSON.parse(answer) : null;
    },
  };

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    preRun: [() => { if (config !== null) FS.writeFile('/run-config.json', config); }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    cradleFault: showFault,
    cradleStarted: () => { window.cradle.started = true; },
    cradleFirstFrame: () => { window.cradle.firstFrameMs = performance.now(); },
  };

  const probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) showFault('This browser cannot play the game: it has no WebGL 2.');
  window.addEventListener('error', (e) => {
    if (!window.cradle.started && !window.cradle.fault) showFault('The game could not start: ' + e.message);
  });
})();
