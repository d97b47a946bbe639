// What the page's tests and benchmark watch of a run, put into the page before its own scripts (never
// shipped): the page hands window.glimmerquakeProbe to each run, which tells it what happens. Its logs
// start again with each run: the console's transcript (with a mark where it was cleared, as the scripted
// back end keeps it), the tones, how late each deadline's wait returned, each pause's start, end and length,
// when the canvas changed, from a key press to the canvas's next change, the pads' looks, when the first
// line was asked, the speaker's nodes.
(() => {
  const probe = {
    runStarted() {
      Object.assign(probe, {transcript: '', tones: [], pauses: [], pauseEnds: [], pauseStarts: [],
                            pauseLengths: [], canvasChanges: [], keyToCanvas: [], keyAt: null,
                            padLooks: 0, firstQuestionMs: undefined, audio: undefined});
    },
    consoleWritten(bytes) { probe.transcript += new TextDecoder().decode(bytes); },
    consoleCleared() { probe.transcript += '<clear>\n'; },
    lineAsked() {
      if (probe.firstQuestionMs === undefined) probe.firstQuestionMs = performance.now();
    },
    // A tone that goes on at a new pitch ends the one before it.
    toneOn(hz) {
      const last = probe.tones[probe.tones.length - 1];
      if (last && last.off === null) {
        if (last.hz === hz) return;
        last.off = performance.now();
      }
      probe.tones.push({hz, on: performance.now(), off: null});
    },
    toneOff() {
      const last = probe.tones[probe.tones.length - 1];
      if (last && last.off === null) last.off = performance.now();
    },
    audioStarted(context, oscillator, gain) { probe.audio = {context, oscillator, gain}; },
    deadlineReached(lateMs) {
      if (probe.pauses.length < 100000) probe.pauses.push(lateMs);
    },
    pauseEnded(startMs, ms) {
      if (probe.pauseEnds.length < 100000) {
        probe.pauseEnds.push(performance.now());
        probe.pauseStarts.push(startMs);
        probe.pauseLengths.push(ms);
      }
    },
    keyPressed(at) { probe.keyAt = at; },
    canvasChanged() {
      if (probe.canvasChanges.length < 100000) probe.canvasChanges.push(performance.now());
      if (probe.keyAt !== null && probe.keyToCanvas.length < 10000) {
        probe.keyToCanvas.push(performance.now() - probe.keyAt);
        probe.keyAt = null;
      }
    },
    padsLooked() { probe.padLooks++; },
  };
  probe.runStarted();
  window.glimmerquakeProbe = probe;
})();
