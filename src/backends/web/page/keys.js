// The canvas's keys: each keydown goes to the game's key table (gq_key_pressed), which answers what the
// page itself does with it.
mergeInto(LibraryManager.library, {
  $GQKeys__deps: ['$GQ', '$GQSleeps', '$GQAudio'],
  $GQKeys: {
    // The bits of gq_key_pressed's modifiers, as the game's side names them too.
    modifier: {ctrl: 1, alt: 2, meta: 4, numLock: 8, repeat: 16},
    // Its answers beyond 0 (nothing more to do).
    answer: {toggleFullscreen: 2, quit: 3},

    attach: function() {
      GQ.listen(window, 'keydown', GQKeys.keyDown, true);
    },
    modifiersOf: function(event) {
      var bit = GQKeys.modifier;
      return (event.ctrlKey ? bit.ctrl : 0) | (event.altKey ? bit.alt : 0) | (event.metaKey ? bit.meta : 0) |
             (event.getModifierState('NumLock') ? bit.numLock : 0) | (event.repeat ? bit.repeat : 0);
    },
    keyDown: function(event) {
      if (!GQ.graphics) return;
      // The game has the keys: no browser shortcut, no scrolling, and nothing reaches the hidden terminal.
      event.preventDefault();
      event.stopPropagation();
      // Called straight, not through ccall: while the game waits, ccall answers with a promise of the wait's
      // end instead of the key's answer.
      var stack = stackSave();
      var answer = _gq_key_pressed(GQ.onStack(event.code), GQ.onStack(event.key), GQKeys.modifiersOf(event));
      stackRestore(stack);
      if (answer === GQKeys.answer.toggleFullscreen) Module['page'].toggleFullscreen();
      // The run ends at once, also in the middle of a pause.
      if (answer === GQKeys.answer.quit) GQSleeps.endSleep();
      if (!GQAudio.audio && _gq_sound_wanted()) GQAudio.startAudio();
      GQ.tell('keyPressed', event.timeStamp);
      GQSleeps.wakeUp();
    },
  },
});
