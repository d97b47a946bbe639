// The page's thrust slider as the game sees it: a pad of its own that has a right trigger and no buttons,
// so that the slider steps the thrust through the trigger's ten bands, with their margin, exactly as a
// pad's trigger does (host/input/gamepad_keys), and shares the thrust the keys and the pads step from.
// The page calls page.slideThrust(value), value 0 to 1.
mergeInto(LibraryManager.library, {
  gq_thrust_slid__deps: ['$GQ'],
  gq_thrust_slid__postset: "Module['page'].slideThrust = _gq_thrust_slid;",
  gq_thrust_slid: function(value) {
    // Far from the Gamepad API's own indexes, which count the pads plugged in from 0.
    var sliderPad = 1000;
    if (GQ.ended) return;
    if (_gq_pad_looked(sliderPad, 0, value) !== 0) {
      GQ.keyAt = performance.now();
      GQ.wakeUp();
    }
  },
});
