// The replay hand-over: the text of a replay the page was given, and the player's verdict at its end.
mergeInto(LibraryManager.library, {
  gq_replay_text__deps: ['$stringToNewUTF8'],
  gq_replay_text: function() {
    var text = Module['replay'];
    return typeof text === 'string' ? stringToNewUTF8(text) : 0;
  },

  gq_replay_ended: function(asRecorded, difference) {
    Module['page'].replayVerdict = {asRecorded: asRecorded !== 0, difference: UTF8ToString(difference)};
  },
});
