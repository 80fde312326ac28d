// The pages' side of the program: progress while layercd.data loads, the program's output
// in the page's text and the console, and, on probe.html?poses=PATH, the poses file fetched
// into the program's file system and answered by "--probe".
(function () {
  'use strict';
  const probe = document.body.dataset.page === 'probe';
  const params = new URLSearchParams(location.search);
  const progress = document.getElementById('progress');
  const text = document.getElementById('text');
  const loadStart = performance.now();

  function show(line) {
    text.textContent += line + '\n';
  }

  const Module = {
    canvas: document.getElementById('canvas'),
    print: function (line) {
      console.log(line);
      show(line);
    },
    printErr: function (line) {
      console.error(line);
      show(line);
    },
    // Emscripten reports the download of the packed models and shaders here.
    setStatus: function (status) {
      progress.textContent = status || 'starting';
    },
    preRun: [],
    onRuntimeInitialized: function () {
      progress.textContent = probe ? 'probing' : 'starting';
      const frames = params.get('frames');  // probe.html?...&frames=N times N frames
      // probe.html?...&exact=1 prints the page's exact answers in cdtruth's lines instead.
      const exact = params.get('exact') === '1' ? ['--exact'] : [];
      Module.callMain(probe ? ['--probe', '/probe/poses.txt'].concat(
          frames ? ['--frames', frames] : [], exact) : []);
    },
    // The first frame drawn ends the loading: its time since the page began is logged.
    onLayercdFrame: function (frame) {
      if (frame !== 1) return;
      const ms = performance.now() - loadStart;
      Module.firstPictureMs = ms;
      progress.textContent = 'first picture after ' + ms.toFixed(0) + ' ms';
      console.log('first picture after ' + ms.toFixed(0) + ' ms');
    },
  };
  window.Module = Module;

  if (probe) {
    const path = params.get('poses');
    Module.preRun.push(function () {
      Module.addRunDependency('poses');
      const fail = function (why) {
        Module.printErr('probe: poses ' + path + ': ' + why);
        progress.textContent = 'probe failed: ' + why;
      };
      if (!path) {
        fail('give probe.html?poses=PATH');
        return;
      }
      fetch(path).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function (data) {
        Module.FS.mkdir('/probe');
        Module.FS.writeFile('/probe/poses.txt', new Uint8Array(data));
        Module.removeRunDependency('poses');
      }).catch(function (error) {
        fail(error.message);
      });
    });
  }
})();
