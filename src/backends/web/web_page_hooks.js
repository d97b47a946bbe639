// What the page's own scripts ask of the game beyond its keys, each handed to the page as a function of
// Module.page: the thrust slider, and the replay of the run.
mergeInto(LibraryManager.library, {
  // page.slideThrust(value), value 0 to 1: the slider as a pad of its own that has a right trigger and
  // no buttons, so that it steps the thrust through the trigger's ten bands, with their margin, exactly
  // as a pad's trigger does (host/input/gamepad_keys), and shares the thrust the keys and the pads step
  // from.
  gq_thrust_slid__deps: ['$GQ', '$GQSleeps'],
  gq_thrust_slid__postset: "Module['page'].slideThrust = _gq_thrust_slid;",
  gq_thrust_slid: function(value) {
    // Far from the Gamepad API's own indexes, which count the pads plugged in from 0.
    var sliderPad = 1000;
    if (GQ.ended) return;
    if (_gq_pad_looked(sliderPad, 0, value) !== 0) {
      GQ.tell('keyPressed', performance.now());
      GQSleeps.wakeUp();
    }
  },

  // page.recordedReplay(): the run's replay as the desktop's --record writes it, up to now; null when
  // the run records none (a replay being watched).
  gq_run_replay__postset: "Module['page'].recordedReplay = _gq_run_replay;",
  gq_run_replay: function() {
    var text = _gq_recorded_replay();
    return text ? UTF8ToString(text) : null;
  },
});
