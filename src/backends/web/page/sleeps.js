// The game's waits: for an event (a key, a resize) with a time-out, until a deadline, and a hop through
// the browser's task queue so that the page stays alive while the game runs.
mergeInto(LibraryManager.library, {
  $GQSleeps__deps: ['$GQ'],
  $GQSleeps: {
    wake: null,
    wakeTimer: 0,
    hops: [],
    channel: null,
    // The deadline wait under way, if any.
    sleeping: null,
    // How late a timer may fire and still end a deadline wait on time, in ms.
    timerLateMs: 0.5,

    attach: function() {
      GQSleeps.channel = new MessageChannel();
      GQSleeps.channel.port1.onmessage = function() {
        var next = GQSleeps.hops.shift();
        if (next) next();
      };
      GQ.listen(window, 'resize', GQSleeps.wakeUp, false);
      GQ.listen(document, 'visibilitychange', GQSleeps.wakeUp, false);
    },
    detach: function() {
      clearTimeout(GQSleeps.wakeTimer);
    },
    wakeUp: function() {
      var wake = GQSleeps.wake;
      if (wake) {
        GQSleeps.wake = null;
        clearTimeout(GQSleeps.wakeTimer);
        wake();
      }
    },
    // Cuts a deadline wait short: a key that ends the run.
    endSleep: function() {
      if (GQSleeps.sleeping) GQSleeps.sleeping.end();
    },
    hop: function(then) {
      GQSleeps.hops.push(then);
      GQSleeps.channel.port2.postMessage(0);
    },
    // A timer for the far part of the wait, and message hops, which the browser runs at once, for the last
    // fraction of a millisecond. A timer counts whole milliseconds and fires a tenth or two late; one set
    // from a timer's callback waits at least 4 ms once such timers nest deep enough, so a short one is set
    // from a hop. A key that ends the run cuts the wait short (sleep.end).
    sleepUntil: function(deadline, sleep, fromHop) {
      if (sleep.done) return;
      var left = deadline - performance.now();
      var timerMs = Math.floor(left - GQSleeps.timerLateMs);
      if (timerMs >= 4 || (timerMs >= 1 && fromHop)) {
        setTimeout(function() { GQSleeps.sleepUntil(deadline, sleep, false); }, timerMs);
      } else if (left > 0) {
        GQSleeps.hop(function() { GQSleeps.sleepUntil(deadline, sleep, true); });
      } else {
        sleep.end();
      }
    },
  },

  gq_now_ms: function() { return performance.now(); },

  gq_wait_for_events__deps: ['$GQSleeps'],
  gq_wait_for_events: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      GQSleeps.wake = wakeUp;
      if (ms >= 0) GQSleeps.wakeTimer = setTimeout(GQSleeps.wakeUp, ms);
    });
  },

  gq_sleep_until__deps: ['$GQSleeps', '$GQ'],
  gq_sleep_until: function(deadline) {
    return Asyncify.handleSleep(function(wakeUp) {
      var sleep = {done: false, end: null};
      sleep.end = function() {
        if (sleep.done) return;
        sleep.done = true;
        GQSleeps.sleeping = null;
        GQ.tell('deadlineReached', performance.now() - deadline);
        wakeUp();
      };
      GQSleeps.sleeping = sleep;
      GQSleeps.sleepUntil(deadline, sleep, false);
    });
  },

  gq_pause_ended__deps: ['$GQ'],
  gq_pause_ended: function(startMs, ms) {
    GQ.tell('pauseEnded', startMs, ms);
  },

  gq_hop__deps: ['$GQSleeps'],
  gq_hop: function() {
    return Asyncify.handleSleep(function(wakeUp) { GQSleeps.hop(wakeUp); });
  },
});
