// The gamepads through the Gamepad API: looked at once a frame while one is plugged in and the canvas has
// the keys, and never otherwise, so an idle page without a pad rests.
mergeInto(LibraryManager.library, {
  $GQPads__deps: ['$GQ', '$GQSleeps'],
  $GQPads: {
    // The pads' frame while they are looked at, and the pads the last look saw.
    padFrame: 0,
    padsSeen: null,

    attach: function() {
      // The library's objects are written out as source: a Set must be made here.
      GQPads.padsSeen = new Set();
      GQ.listen(window, 'gamepadconnected', GQPads.padsChanged, false);
      GQ.listen(window, 'gamepaddisconnected', GQPads.padsChanged, false);
    },
    detach: function() {
      cancelAnimationFrame(GQPads.padFrame);
      GQPads.padFrame = 0;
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
      var pads = GQPads.standardPads();
      var queued = GQPads.padsGone(pads);
      GQPads.lookAtPadsWhenWanted(pads);
      // Last: the game may run on from here to its next wait.
      if (queued) GQSleeps.wakeUp();
    },
    // Tells the game of the pads it was shown that are gone; true when that put a key into its queue.
    padsGone: function(pads) {
      var present = new Set(pads.map(function(pad) { return pad.index; }));
      var queued = false;
      GQPads.padsSeen.forEach(function(index) {
        if (!present.has(index)) {
          GQPads.padsSeen.delete(index);
          queued = _gq_pad_unplugged(index) !== 0 || queued;
        }
      });
      return queued;
    },
    lookAtPadsWhenWanted: function(pads) {
      var wanted = !GQ.ended && GQ.graphics && pads.length > 0;
      if (wanted && !GQPads.padFrame) {
        GQPads.padFrame = requestAnimationFrame(GQPads.lookAtPads);
      } else if (!wanted && GQPads.padFrame) {
        cancelAnimationFrame(GQPads.padFrame);
        GQPads.padFrame = 0;
      }
    },
    lookAtPads: function() {
      GQPads.padFrame = 0;
      GQ.tell('padsLooked');
      var pads = GQPads.standardPads();
      var queued = false;
      pads.forEach(function(pad) {
        var buttons = 0;
        for (var i = 0; i < pad.buttons.length && i < 31; i++) {
          if (pad.buttons[i].pressed) buttons |= 1 << i;
        }
        var trigger = pad.buttons.length > 7 ? pad.buttons[7].value : 0;
        GQPads.padsSeen.add(pad.index);
        queued = _gq_pad_looked(pad.index, buttons, trigger) !== 0 || queued;
      });
      queued = GQPads.padsGone(pads) || queued;
      GQPads.lookAtPadsWhenWanted(pads);
      if (queued) {
        GQ.tell('keyPressed', performance.now());
        GQSleeps.wakeUp();
      }
    },
  },
});
