// The web back end's page side, shared by its parts (one file each: sleeps, keys, pads, audio, console,
// screen, records, replay): the page the run is handed, the listeners it set, the run's end. The page hands
// in Module.page = {canvas, term, records, toggleFullscreen(), showScreen(graphics), programEnded(code)},
// Module.replay (a replay's text to play instead of the player's keys and lines) and Module.probe, an
// onlooker told what the run does (the tests and the benchmark hand one in; the page itself has none).
mergeInto(LibraryManager.library, {
  $GQ__deps: ['$GQSleeps', '$GQKeys', '$GQPads', '$GQAudio', '$GQConsole', '$GQScreen', '$GQRecords'],
  $GQ__postset: 'GQ.attach();',
  $GQ: {
    // Whether the canvas has the keys (the graphics screen is shown).
    graphics: false,
    ended: false,
    probe: null,
    listeners: [],

    attach: function() {
      GQ.probe = Module['probe'] || null;
      GQ.tell('runStarted');
      GQSleeps.attach();
      GQScreen.attach();
      GQKeys.attach();
      GQPads.attach();
      GQConsole.attach();
      GQRecords.attach();
      GQ.listen(window, 'beforeunload', GQ.beforeUnload, false);
    },
    listen: function(target, type, handler, capture) {
      target.addEventListener(type, handler, capture);
      GQ.listeners.push(function() { target.removeEventListener(type, handler, capture); });
    },
    detach: function() {
      GQ.listeners.forEach(function(remove) { remove(); });
      GQ.listeners = [];
      GQConsole.detach();
      GQRecords.detach();
      GQPads.detach();
      GQSleeps.detach();
      GQAudio.detach();
    },
    // Tells the onlooker, when there is one, what just happened.
    tell: function(what, a, b, c) {
      var probe = GQ.probe;
      if (probe !== null && probe[what]) probe[what](a, b, c);
    },
    beforeUnload: function(event) {
      if (!GQ.ended && _gq_win_unrecorded()) {
        event.preventDefault();
        event.returnValue = '';
      }
    },
    // A copy of the string on the game's stack, for one call.
    onStack: function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var copy = stackAlloc(size);
      stringToUTF8(text, copy, size);
      return copy;
    },
  },

  gq_local_time: function(fields) {
    var now = new Date();
    var values = [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getDay(), now.getHours(),
                  now.getMinutes(), now.getSeconds(), Math.floor(now.getMilliseconds() / 10)];
    for (var i = 0; i < values.length; i++) HEAP32[(fields >> 2) + i] = values[i];
  },

  gq_end_program__deps: ['$GQ'],
  gq_end_program: function(code) {
    return Asyncify.handleSleep(function() {
      GQ.ended = true;
      GQ.detach();
      Module['page'].programEnded(code);
    });
  },
});
