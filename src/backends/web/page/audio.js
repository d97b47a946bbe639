// The speaker: one square-wave oscillator behind a gain that fades it in and out over 1.5 ms, as on the
// desktop. Its AudioContext is made at the first key after the player asked for sound (or, failing that,
// at the first tone), never without sound.
mergeInto(LibraryManager.library, {
  $GQAudio__deps: ['$GQ'],
  $GQAudio: {
    audio: null,
    oscillator: null,
    gain: null,
    silenceTimer: 0,

    detach: function() {
      clearTimeout(GQAudio.silenceTimer);
      if (GQAudio.audio) GQAudio.audio.close();
    },
    startAudio: function() {
      GQAudio.audio = new AudioContext({latencyHint: 'interactive'});
      GQAudio.oscillator = GQAudio.audio.createOscillator();
      GQAudio.oscillator.type = 'square';
      GQAudio.gain = GQAudio.audio.createGain();
      GQAudio.gain.gain.value = 0;
      GQAudio.oscillator.connect(GQAudio.gain).connect(GQAudio.audio.destination);
      GQAudio.oscillator.start();
      GQ.tell('audioStarted', GQAudio.audio, GQAudio.oscillator, GQAudio.gain);
      // Resting until the first tone: the context is running by then, and the tone starts on time.
      GQAudio.silenceTimer = setTimeout(function() { GQAudio.audio.suspend(); }, 2000);
    },
  },

  // When a change of tone made now sounds on the audio clock: its own time on the page's clock plus a
  // fixed latency, 50 ms as on the desktop. While the speaker is silent the two clocks are tied anew; while
  // a tone sounds the tie holds, so that each tone of a tune lasts its own time, not whatever the audio
  // clock's steps (one audio callback each) made of it. A change that would fall before the audio clock's
  // present sounds at once.
  $GQToneClock__deps: ['$GQAudio'],
  $GQToneClock: {
    tie: null,
    level: 0,       // the gain the last scheduled fade ends on
    fadeEnds: 0,    // when it ends, on the audio clock
    latency: 0.05,
    fade: 0.0015,
    at: function(starting) {
      var pageNow = performance.now();
      var audioNow = GQAudio.audio.currentTime;
      var silent = GQToneClock.level === 0 && audioNow >= GQToneClock.fadeEnds;
      if (GQToneClock.tie === null || (starting && silent)) {
        GQToneClock.tie = {page: pageNow, audio: audioNow + GQToneClock.latency};
      }
      return Math.max(audioNow, GQToneClock.tie.audio + (pageNow - GQToneClock.tie.page) / 1000);
    },
    fadeTo: function(level, at) {
      var gain = GQAudio.gain.gain;
      gain.cancelScheduledValues(at);
      gain.setValueAtTime(at >= GQToneClock.fadeEnds ? GQToneClock.level : gain.value, at);
      gain.linearRampToValueAtTime(level, at + GQToneClock.fade);
      GQToneClock.level = level;
      GQToneClock.fadeEnds = at + GQToneClock.fade;
    },
  },

  gq_tone_on__deps: ['$GQAudio', '$GQ', '$GQToneClock'],
  gq_tone_on: function(hz) {
    if (!GQAudio.audio) GQAudio.startAudio();
    clearTimeout(GQAudio.silenceTimer);
    if (GQAudio.audio.state === 'suspended') GQAudio.audio.resume();
    var at = GQToneClock.at(true);
    GQ.tell('toneOn', hz);
    GQAudio.oscillator.frequency.setValueAtTime(hz, at);
    GQToneClock.fadeTo(0.125, at);
  },

  gq_tone_off__deps: ['$GQAudio', '$GQ', '$GQToneClock'],
  gq_tone_off: function() {
    if (!GQAudio.audio) return;
    GQToneClock.fadeTo(0, GQToneClock.at(false));
    GQ.tell('toneOff');
    clearTimeout(GQAudio.silenceTimer);
    // A silent speaker costs the machine nothing once its context rests.
    GQAudio.silenceTimer = setTimeout(function() { GQAudio.audio.suspend(); }, 2000);
  },
});
