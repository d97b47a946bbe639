// The console in the page's xterm.js terminal and its small line editor: echo, Backspace, Enter; lines
// typed ahead wait their turn. A line keeps what the desktop's terminal line keeps of it (the game reads no
// more) and the rest is thrown away as it comes, unechoed, so a long paste costs nothing to keep.
mergeInto(LibraryManager.library, {
  $GQConsole__deps: ['$GQ'],
  $GQConsole: {
    // consoleLineBytesKept in the game's back-end contract.
    lineBytesKept: 1020,
    lines: [],
    typed: '',
    typedBytes: 0,
    lineWaiter: null,
    interrupted: false,
    dataListener: null,

    attach: function() {
      var term = Module['page'].term;
      GQConsole.dataListener = term.onData(GQConsole.typedIntoTerminal);
      term.attachCustomKeyEventHandler(GQConsole.copiesSelection);
    },
    detach: function() {
      if (GQConsole.dataListener) GQConsole.dataListener.dispose();
      Module['page'].term.attachCustomKeyEventHandler(function() { return true; });
    },
    // Ctrl+C over selected text copies it, as a terminal emulator does: xterm.js is told to leave the key
    // alone, and the browser's own copy puts the selection on the clipboard. Without a selection it is the
    // terminal's interrupt.
    copiesSelection: function(event) {
      var plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
      return !(plainCtrl && (event.key === 'c' || event.key === 'C') && Module['page'].term.hasSelection());
    },
    // What was typed while the canvas had the keys is no answer to the next question.
    graphicsLeft: function() {
      GQConsole.lines = [];
    },
    utf8Length: function(character) {
      var code = character.codePointAt(0);
      return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    },
    typedIntoTerminal: function(data) {
      var term = Module['page'].term;
      if (data.charAt(0) === '\x1b') return;
      // What the line is not to keep is passed over up to the next key that ends or edits it.
      var editKey = /[\r\n\x03\x7f\b]/g;
      var echo = '';
      var at = 0;
      while (at < data.length) {
        var character = String.fromCodePoint(data.codePointAt(at));
        at += character.length;
        if (character === '\r' || character === '\n') {
          echo += '\r\n';
          GQConsole.lines.push(GQConsole.typed);
          GQConsole.typed = '';
          GQConsole.typedBytes = 0;
        } else if (character === '\x03') {
          // Ctrl+C in the terminal ends the run, as it does the desktop game in its terminal.
          GQConsole.interrupted = true;
          echo += '^C\r\n';
        } else if (character === '\x7f' || character === '\b') {
          if (GQConsole.typed.length > 0) {
            var kept = Array.from(GQConsole.typed);
            GQConsole.typedBytes -= GQConsole.utf8Length(kept.pop());
            GQConsole.typed = kept.join('');
            echo += '\b \b';
          }
        } else if (character >= ' ') {
          var bytes = GQConsole.utf8Length(character);
          if (GQConsole.typedBytes + bytes <= GQConsole.lineBytesKept) {
            GQConsole.typed += character;
            GQConsole.typedBytes += bytes;
            echo += character;
          } else {
            editKey.lastIndex = at;
            at = editKey.test(data) ? editKey.lastIndex - 1 : data.length;
          }
        }
      }
      if (echo !== '') term.write(echo);
      if ((GQConsole.lines.length > 0 || GQConsole.interrupted) && GQConsole.lineWaiter) {
        var waiter = GQConsole.lineWaiter;
        GQConsole.lineWaiter = null;
        waiter(GQConsole.interrupted ? null : GQConsole.lines.shift());
      }
    },
  },

  gq_console_write__deps: ['$GQ'],
  gq_console_write: function(text, length) {
    var bytes = HEAPU8.slice(text, text + length);
    GQ.tell('consoleWritten', bytes);
    Module['page'].term.write(bytes);
    return 0;
  },

  gq_console_clear__deps: ['$GQ'],
  gq_console_clear: function() {
    GQ.tell('consoleCleared');
    Module['page'].term.write('\x1b[2J\x1b[3J\x1b[H');
  },

  gq_console_read_line__deps: ['$GQConsole', '$GQ'],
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
      GQ.tell('lineAsked');
      if (GQConsole.interrupted) {
        answer(null);
      } else if (GQConsole.lines.length > 0) {
        answer(GQConsole.lines.shift());
      } else {
        GQConsole.lineWaiter = answer;
        Module['page'].term.focus();
      }
    });
  },
});
