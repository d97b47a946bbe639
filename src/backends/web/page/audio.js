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

  gq_tone_on__deps: ['$GQAudio', '$GQ'],
  gq_tone_on: function(hz) {
    if (!GQAudio.audio) GQAudio.startAudio();
    clearTimeout(GQAudio.silenceTimer);
    if (GQAudio.audio.state === 'suspended') GQAudio.audio.resume();
    var now = GQAudio.audio.currentTime;
    GQ.tell('toneOn', hz);
    GQAudio.oscillator.frequency.setValueAtTime(hz, now);
    GQAudio.gain.gain.cancelScheduledValues(now);
    GQAudio.gain.gain.setValueAtTime(GQAudio.gain.gain.value, now);
    GQAudio.gain.gain.linearRampToValueAtTime(0.125, now + 0.0015);
  },

  gq_tone_off__deps: ['$GQAudio', '$GQ'],
  gq_tone_off: function() {
    if (!GQAudio.audio) return;
    var now = GQAudio.audio.currentTime;
    GQAudio.gain.gain.cancelScheduledValues(now);
    GQAudio.gain.gain.setValueAtTime(GQAudio.gain.gain.value, now);
    GQAudio.gain.gain.linearRampToValueAtTime(0, now + 0.0015);
    GQ.tell('toneOff');
    clearTimeout(GQAudio.silenceTimer);
    // A silent speaker costs the machine nothing once its context rests.
    GQAudio.silenceTimer = setTimeout(function() { GQAudio.audio.suspend(); }, 2000);
  },
});
