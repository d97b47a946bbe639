// What the web back end asks of its page: the canvas and its keys, the gamepads, the waits, the speaker,
// the xterm.js console and its line editor, and the record files under the browser's locks. The page hands
// in Module.page = {canvas, term, records, showScreen(graphics), programEnded(code)}, and Module.replay,
// the text of a replay to play instead of the player's keys and lines (the tests hand one in).
mergeInto(LibraryManager.library, {
  $GQ__postset: 'GQ.attach();',
  $GQ: {
    wake: null,
    wakeTimer: 0,
    hops: [],
    // The deadline wait under way, if any.
    sleeping: null,
    // How late a timer may fire and still end a deadline wait on time, in ms.
    timerLateMs: 0.5,
    // The ImageData over the pixels the game paints into, made again only when the memory moves.
    canvasImage: null,
    canvasPixels: 0,
    channel: null,
    graphics: false,
    context: null,
    lines: [],
    typed: '',
    lineWaiter: null,
    interrupted: false,
    ended: false,
    audio: null,
    oscillator: null,
    gain: null,
    silenceTimer: 0,
    held: null,
    listeners: [],
    dataListener: null,
    tones: [],
    // How late each deadline's wait returned, in ms: the benchmarks read it.
    pauses: [],
    // When each pause ended (performance.now()), for the tick period.
    pauseEnds: [],
    // From a key press to the canvas's next change, in ms.
    keyToCanvas: [],
    keyAt: null,
    // The pads' frame while they are looked at, and the pads the last look saw.
    padFrame: 0,
    padsSeen: null,
    // How many times the pads were looked at: the benchmarks and tests read it.
    padLooks: 0,

    attach: function() {
      var page = Module['page'];
      // The library's objects are written out as source: a Map must be made here.
      GQ.held = new Map();
      GQ.padsSeen = new Set();
      GQ.channel = new MessageChannel();
      GQ.channel.port1.onmessage = function() {
        var next = GQ.hops.shift();
        if (next) next();
      };
      GQ.context = page.canvas.getContext('2d', {alpha: false});
      GQ.listen(window, 'keydown', GQ.keyDown, true);
      GQ.listen(window, 'resize', GQ.wakeUp, false);
      GQ.listen(document, 'visibilitychange', GQ.wakeUp, false);
      GQ.listen(window, 'beforeunload', GQ.beforeUnload, false);
      GQ.listen(window, 'gamepadconnected', GQ.padsChanged, false);
      GQ.listen(window, 'gamepaddisconnected', GQ.padsChanged, false);
      GQ.dataListener = page.term.onData(GQ.typedIntoTerminal);
      page.tones = GQ.tones;
      // What the console was given, with a mark where it was cleared, as the scripted back end keeps it.
      page.transcript = '';
      page.pauses = GQ.pauses;
      page.pauseEnds = GQ.pauseEnds;
      page.keyToCanvas = GQ.keyToCanvas;
      page.padLooks = 0;
    },
    listen: function(target, type, handler, capture) {
      target.addEventListener(type, handler, capture);
      GQ.listeners.push(function() { target.removeEventListener(type, handler, capture); });
    },
    detach: function() {
      GQ.listeners.forEach(function(remove) { remove(); });
      GQ.listeners = [];
      if (GQ.dataListener) GQ.dataListener.dispose();
      GQ.held.forEach(function(release) { release(); });
      GQ.held.clear();
      cancelAnimationFrame(GQ.padFrame);
      GQ.padFrame = 0;
      clearTimeout(GQ.wakeTimer);
      clearTimeout(GQ.silenceTimer);
      if (GQ.audio) GQ.audio.close();
    },
    beforeUnload: function(event) {
      if (!GQ.ended && _gq_win_unrecorded()) {
        event.preventDefault();
        event.returnValue = '';
      }
    },
    // One square-wave oscillator behind a gain that fades it in and out.
    startAudio: function() {
      GQ.audio = new AudioContext({latencyHint: 'interactive'});
      GQ.oscillator = GQ.audio.createOscillator();
      GQ.oscillator.type = 'square';
      GQ.gain = GQ.audio.createGain();
      GQ.gain.gain.value = 0;
      GQ.oscillator.connect(GQ.gain).connect(GQ.audio.destination);
      GQ.oscillator.start();
      Module['page'].audio = {context: GQ.audio, oscillator: GQ.oscillator, gain: GQ.gain};
      // Resting until the first tone: the context is running by then, and the tone starts on time.
      GQ.silenceTimer = setTimeout(function() { GQ.audio.suspend(); }, 2000);
    },
    wakeUp: function() {
      var wake = GQ.wake;
      if (wake) {
        GQ.wake = null;
        clearTimeout(GQ.wakeTimer);
        wake();
      }
    },
    hop: function(then) {
      GQ.hops.push(then);
      GQ.channel.port2.postMessage(0);
    },
    // A timer for the far part of the wait, and message hops, which the browser runs at once, for the last
    // fraction of a millisecond. A timer counts whole milliseconds and fires a tenth or two late; one set
    // from a timer's callback waits at least 4 ms once such timers nest deep enough, so a short one is set
    // from a hop. A key that ends the run cuts the wait short (sleep.end).
    sleepUntil: function(deadline, sleep, fromHop) {
      if (sleep.done) return;
      var left = deadline - performance.now();
      var timerMs = Math.floor(left - GQ.timerLateMs);
      if (timerMs >= 4 || (timerMs >= 1 && fromHop)) {
        setTimeout(function() { GQ.sleepUntil(deadline, sleep, false); }, timerMs);
      } else if (left > 0) {
        GQ.hop(function() { GQ.sleepUntil(deadline, sleep, true); });
      } else {
        sleep.end();
      }
    },
    keyDown: function(event) {
      if (!GQ.graphics) return;
      // The game has the keys: no browser shortcut, no scrolling, and nothing reaches the hidden terminal.
      event.preventDefault();
      event.stopPropagation();
      var modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0) |
                      (event.getModifierState('NumLock') ? 8 : 0) | (event.repeat ? 16 : 0);
      // Called straight, not through ccall: while the game waits, ccall answers with a promise of the wait's
      // end instead of the key's answer.
      var stack = stackSave();
      var answer = _gq_key_pressed(GQ.onStack(event.code), GQ.onStack(event.key), modifiers);
      stackRestore(stack);
      if (answer === 2) Module['page'].toggleFullscreen();
      if (answer === 3 && GQ.sleeping) GQ.sleeping.end();
      if (!GQ.audio && _gq_sound_wanted()) GQ.startAudio();
      GQ.keyAt = event.timeStamp;
      GQ.wakeUp();
    },
    // The pads the game can read: those the browser maps to the standard layout, as SDL on the desktop
    // takes only the pads it knows.
    standardPads: function() {
      var pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
      return pads.filter(function(pad) { return pad && pad.connected && pad.mapping === 'standard'; });
    },
    // A pad plugged in or pulled out.
    padsChanged: function() {
      if (GQ.ended) return;
      var pads = GQ.standardPads();
      var queued = GQ.padsGone(pads);
      GQ.lookAtPadsWhenWanted(pads);
      // Last: the game may run on from here to its next wait.
      if (queued) GQ.wakeUp();
    },
    // Tells the game of the pads it was shown that are gone; true when that put a key into its queue.
    padsGone: function(pads) {
      var present = new Set(pads.map(function(pad) { return pad.index; }));
      var queued = false;
      GQ.padsSeen.forEach(function(index) {
        if (!present.has(index)) {
          GQ.padsSeen.delete(index);
          queued = _gq_pad_unplugged(index) !== 0 || queued;
        }
      });
      return queued;
    },
    // The pads are looked at once a frame while one is plugged in and the canvas has the keys, and never
    // otherwise, so an idle page without a pad rests.
    lookAtPadsWhenWanted: function(pads) {
      var wanted = !GQ.ended && GQ.graphics && pads.length > 0;
      if (wanted && !GQ.padFrame) {
        GQ.padFrame = requestAnimationFrame(GQ.lookAtPads);
      } else if (!wanted && GQ.padFrame) {
        cancelAnimationFrame(GQ.padFrame);
        GQ.padFrame = 0;
      }
    },
    lookAtPads: function() {
      GQ.padFrame = 0;
      Module['page'].padLooks = ++GQ.padLooks;
      var pads = GQ.standardPads();
      var queued = false;
      pads.forEach(function(pad) {
        var buttons = 0;
        for (var i = 0; i < pad.buttons.length && i < 31; i++) {
          if (pad.buttons[i].pressed) buttons |= 1 << i;
        }
        var trigger = pad.buttons.length > 7 ? pad.buttons[7].value : 0;
        GQ.padsSeen.add(pad.index);
        queued = _gq_pad_looked(pad.index, buttons, trigger) !== 0 || queued;
      });
      queued = GQ.padsGone(pads) || queued;
      GQ.lookAtPadsWhenWanted(pads);
      if (queued) {
        GQ.keyAt = performance.now();
        GQ.wakeUp();
      }
    },
    // A copy of the string on the game's stack, for one call.
    onStack: function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var copy = stackAlloc(size);
      stringToUTF8(text, copy, size);
      return copy;
    },
    // The terminal's small line editor: echo, Backspace, Enter; lines typed ahead wait their turn.
    typedIntoTerminal: function(data) {
      var term = Module['page'].term;
      if (data.charAt(0) === '\x1b') return;
      for (var character of data) {
        if (character === '\r' || character === '\n') {
          term.write('\r\n');
          GQ.lines.push(GQ.typed);
          GQ.typed = '';
        } else if (character === '\x03') {
          // Ctrl+C in the terminal ends the run, as it does the desktop game in its terminal.
          GQ.interrupted = true;
          term.write('^C\r\n');
        } else if (character === '\x7f' || character === '\b') {
          if (GQ.typed.length > 0) {
            GQ.typed = Array.from(GQ.typed).slice(0, -1).join('');
            term.write('\b \b');
          }
        } else if (character >= ' ') {
          GQ.typed += character;
          term.write(character);
        }
      }
      if ((GQ.lines.length > 0 || GQ.interrupted) && GQ.lineWaiter) {
        var waiter = GQ.lineWaiter;
        GQ.lineWaiter = null;
        waiter(GQ.interrupted ? null : GQ.lines.shift());
      }
    },
    // The page's log of what the speaker sounded, for its tests: a tone that goes on at a new pitch ends
    // the one before it.
    logTone: function(hz) {
      var last = GQ.tones[GQ.tones.length - 1];
      if (last && last.off === null) {
        if (last.hz === hz) return;
        last.off = performance.now();
      }
      GQ.tones.push({hz: hz, on: performance.now(), off: null});
    },
    reread: function(path) {
      return Module['page'].records.get(path);
    },
  },

  gq_now_ms: function() { return performance.now(); },

  gq_wait_for_events__deps: ['$GQ'],
  gq_wait_for_events: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      GQ.wake = wakeUp;
      if (ms >= 0) GQ.wakeTimer = setTimeout(GQ.wakeUp, ms);
    });
  },

  gq_sleep_until__deps: ['$GQ'],
  gq_sleep_until: function(deadline) {
    return Asyncify.handleSleep(function(wakeUp) {
      var sleep = {done: false, end: null};
      sleep.end = function() {
        if (sleep.done) return;
        sleep.done = true;
        GQ.sleeping = null;
        if (GQ.pauses.length < 100000) GQ.pauses.push(performance.now() - deadline);
        wakeUp();
      };
      GQ.sleeping = sleep;
      GQ.sleepUntil(deadline, sleep, false);
    });
  },

  gq_pause_ended__deps: ['$GQ'],
  gq_pause_ended: function() {
    if (GQ.pauseEnds.length < 100000) GQ.pauseEnds.push(performance.now());
  },

  gq_hop__deps: ['$GQ'],
  gq_hop: function() {
    return Asyncify.handleSleep(function(wakeUp) { GQ.hop(wakeUp); });
  },

  gq_screen_shown__deps: ['$GQ'],
  gq_screen_shown: function(graphics) {
    GQ.graphics = graphics !== 0;
    if (!GQ.graphics) {
      // What was typed while the canvas had the keys is no answer to the next question.
      GQ.lines = [];
    }
    GQ.lookAtPadsWhenWanted(GQ.standardPads());
    Module['page'].showScreen(GQ.graphics);
  },

  gq_canvas_put__deps: ['$GQ'],
  gq_canvas_put: function(pixels, rects, count) {
    if (GQ.canvasImage === null || GQ.canvasImage.data.buffer !== HEAPU8.buffer || GQ.canvasPixels !== pixels) {
      GQ.canvasImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 480 * 4), 640, 480);
      GQ.canvasPixels = pixels;
    }
    for (var i = 0, at = rects >> 2; i < count; i++, at += 4) {
      GQ.context.putImageData(GQ.canvasImage, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
    }
    if (GQ.keyAt !== null && GQ.keyToCanvas.length < 10000) {
      GQ.keyToCanvas.push(performance.now() - GQ.keyAt);
      GQ.keyAt = null;
    }
  },

  // When a change of tone made now sounds on the audio clock: its own time on the page's clock plus a
  // fixed latency, 15 ms as on the desktop. While the speaker is silent the two clocks are tied anew; while
  // a tone sounds the tie holds, so that each tone of a tune lasts its own time, not whatever the audio
  // clock's steps (one audio callback each) made of it. A change that would fall before the audio clock's
  // present sounds at once.
  $gqToneClock__deps: ['$GQ'],
  $gqToneClock: {
    tie: null,
    level: 0,       // the gain the last scheduled fade ends on
    fadeEnds: 0,    // when it ends, on the audio clock
    latency: 0.015,
    fade: 0.0015,
    at: function(starting) {
      var pageNow = performance.now();
      var audioNow = GQ.audio.currentTime;
      var silent = gqToneClock.level === 0 && audioNow >= gqToneClock.fadeEnds;
      if (gqToneClock.tie === null || (starting && silent)) {
        gqToneClock.tie = {page: pageNow, audio: audioNow + gqToneClock.latency};
      }
      return Math.max(audioNow, gqToneClock.tie.audio + (pageNow - gqToneClock.tie.page) / 1000);
    },
    fadeTo: function(level, at) {
      var gain = GQ.gain.gain;
      gain.cancelScheduledValues(at);
      gain.setValueAtTime(at >= gqToneClock.fadeEnds ? gqToneClock.level : gain.value, at);
      gain.linearRampToValueAtTime(level, at + gqToneClock.fade);
      gqToneClock.level = level;
      gqToneClock.fadeEnds = at + gqToneClock.fade;
    },
  },

  // The speaker, faded in and out over 1.5 ms as on the desktop. Its AudioContext is made at the first
  // key after the player asked for sound (or, failing that, at the first tone), never without sound.
  gq_tone_on__deps: ['$GQ', '$gqToneClock'],
  gq_tone_on: function(hz) {
    if (!GQ.audio) GQ.startAudio();
    clearTimeout(GQ.silenceTimer);
    if (GQ.audio.state === 'suspended') GQ.audio.resume();
    var at = gqToneClock.at(true);
    GQ.logTone(hz);
    GQ.oscillator.frequency.setValueAtTime(hz, at);
    gqToneClock.fadeTo(0.125, at);
  },

  gq_tone_off__deps: ['$GQ', '$gqToneClock'],
  gq_tone_off: function() {
    if (!GQ.audio) return;
    gqToneClock.fadeTo(0, gqToneClock.at(false));
    var last = GQ.tones[GQ.tones.length - 1];
    if (last && last.off === null) last.off = performance.now();
    clearTimeout(GQ.silenceTimer);
    // A silent speaker costs the machine nothing once its context rests.
    GQ.silenceTimer = setTimeout(function() { GQ.audio.suspend(); }, 2000);
  },

  gq_local_time: function(fields) {
    var now = new Date();
    var values = [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getDay(), now.getHours(),
                  now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
    for (var i = 0; i < values.length; i++) HEAP32[(fields >> 2) + i] = values[i];
  },

  gq_console_write: function(text, length) {
    var bytes = HEAPU8.slice(text, text + length);
    Module['page'].transcript += new TextDecoder().decode(bytes);
    Module['page'].term.write(bytes);
    return 0;
  },

  gq_console_clear: function() {
    Module['page'].transcript += '<clear>\n';
    Module['page'].term.write('\x1b[2J\x1b[3J\x1b[H');
  },

  gq_replay_text__deps: ['$stringToNewUTF8'],
  gq_replay_text: function() {
    var text = Module['replay'];
    return typeof text === 'string' ? stringToNewUTF8(text) : 0;
  },

  gq_replay_ended: function(asRecorded, difference) {
    Module['page'].replayVerdict = {asRecorded: asRecorded !== 0, difference: UTF8ToString(difference)};
  },

  gq_console_read_line__deps: ['$GQ'],
  gq_console_read_line: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var answer = function(line) {
        if (line === null) {
          wakeUp(0);
          return;
        }
        var size = lengthBytesUTF8(line) + 1;
        var copy = _malloc(size);
        stringToUTF8(line, copy, size);
        wakeUp(copy);
      };
      var page = Module['page'];
      if (page.firstQuestionMs === undefined) page.firstQuestionMs = performance.now();
      if (GQ.interrupted) {
        answer(null);
      } else if (GQ.lines.length > 0) {
        answer(GQ.lines.shift());
      } else {
        GQ.lineWaiter = answer;
        Module['page'].term.focus();
      }
    });
  },

  gq_end_program__deps: ['$GQ'],
  gq_end_program: function(code) {
    return Asyncify.handleSleep(function() {
      GQ.ended = true;
      GQ.detach();
      Module['page'].programEnded(code);
    });
  },

  // ---- Record files: the page's copy, and the stored one in IndexedDB ----

  gq_file_length: function(path) {
    var bytes = Module['page'].records.files.get(UTF8ToString(path));
    return bytes ? bytes.length : -1;
  },

  gq_file_read: function(path, offset, target, count) {
    var bytes = Module['page'].records.files.get(UTF8ToString(path)) || new Uint8Array(0);
    var part = bytes.subarray(Math.min(offset, bytes.length), Math.min(offset + count, bytes.length));
    HEAPU8.set(part, target);
    return part.length;
  },

  gq_file_lock__deps: ['$GQ'],
  gq_file_lock: function(handle, path, exclusive) {
    var name = UTF8ToString(path);
    return Asyncify.handleSleep(function(wakeUp) {
      var previous = GQ.held.get(handle);
      if (previous) {
        GQ.held.delete(handle);
        previous();
      }
      var locked = function() {
        GQ.reread(name).then(function() { wakeUp(0); }, function() { wakeUp(1); });
      };
      if (!navigator.locks) {
        locked();
        return;
      }
      navigator.locks.request(Module['page'].records.lockName(name), {mode: exclusive ? 'exclusive' : 'shared'},
                              function() {
                                return new Promise(function(release) {
                                  GQ.held.set(handle, release);
                                  locked();
                                });
                              });
    });
  },

  gq_file_unlock__deps: ['$GQ'],
  gq_file_unlock: function(handle) {
    var release = GQ.held.get(handle);
    if (release) {
      GQ.held.delete(handle);
      release();
    }
  },

  gq_file_store: function(path, bytes, count) {
    var name = UTF8ToString(path);
    var copy = HEAPU8.slice(bytes, bytes + count);
    return Asyncify.handleSleep(function(wakeUp) {
      Module['page'].records.put(name, copy).then(function() { wakeUp(0); }, function() { wakeUp(1); });
    });
  },
});
