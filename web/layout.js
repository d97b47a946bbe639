// The page's frame on any screen: the terminal's font sized so that its 80 x 25 cells fit the screen area
// (refitted when the window, the phone's orientation or its on-screen keyboard changes it), and the last
// text screen kept readable once the run is over.
'use strict';
(() => {
  const page = window.glimmerquakePage;
  const term = page.term;
  const area = document.getElementById('screen');
  // The desktop's size, the largest the terminal takes.
  const largestFont = 16;
  const smallestFont = 4;

  function terminalSize() {
    const screen = term.element && term.element.querySelector('.xterm-screen');
    return screen ? screen.getBoundingClientRect() : null;
  }

  // The largest whole font size at which the cells fit: from the size the cells have now, then down a
  // step while they still overflow (a font's cells do not scale exactly with its size).
  function fitTerminal() {
    const size = terminalSize();
    if (!size || size.width === 0 || area.clientWidth === 0) return;
    const font = term.options.fontSize;
    const scale = Math.min(area.clientWidth / size.width, area.clientHeight / size.height);
    let wanted = Math.max(smallestFont, Math.min(largestFont, Math.floor(font * scale)));
    if (wanted !== font) term.options.fontSize = wanted;
    for (let now = terminalSize(); wanted > smallestFont &&
         (now.width > area.clientWidth || now.height > area.clientHeight); now = terminalSize()) {
      term.options.fontSize = --wanted;
    }
  }
  page.fitTerminal = fitTerminal;
  window.addEventListener('resize', fitTerminal);
  // The on-screen keyboard shrinks the visual viewport, not always the window.
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fitTerminal);
  new ResizeObserver(fitTerminal).observe(area);
  if (document.fonts) document.fonts.ready.then(fitTerminal);

  // The text a screen showed before the game cleared it, so that the screen its run ended on can be read
  // after the end, when the game has cleared it away.
  let lastScreen = [];
  function screenLines() {
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i).translateToString(true).trimEnd());
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  }
  term.parser.registerCsiHandler({final: 'J'}, (params) => {
    if (params[0] === 2) {
      const lines = screenLines();
      if (lines.length > 0) lastScreen = lines;
    }
    // The terminal clears the screen as ever.
    return false;
  });
  const programEnded = page.programEnded;
  page.programEnded = (code) => {
    programEnded(code);
    // Once the terminal has taken in all it was given, the game's last clear included.
    term.write('', () => {
      if (screenLines().length === 0 && lastScreen.length > 0) term.write(lastScreen.join('\r\n'));
    });
    fitTerminal();
  };
})();
