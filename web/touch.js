// The page's touch controls: a button for each key the game asks for, whose text is the key it gives, and
// a thrust slider. A button in the graphics screen is a keydown of that key, taken by the game's own key
// path as the keyboard's is; in the terminal it types into the line being asked. They show where the
// pointer is coarse (a phone, a tablet) and wherever the toggle under the screen asks for them.
'use strict';
(() => {
  const page = window.glimmerquakePage;
  const body = document.body;
  const screenArea = document.getElementById('screen');

  // key, what the button says it does, the code a keyboard would give, where it counts.
  const keys = [
    {key: 'b', label: 'begin', code: 'KeyB', where: 'graphics'},
    {key: 'c', label: 'credits', code: 'KeyC', where: 'graphics'},
    {key: 'i', label: 'instructions', code: 'KeyI', where: 'graphics'},
    {key: 'q', label: 'quit', code: 'KeyQ', where: 'graphics'},
    {key: 'Y', label: 'yes', code: 'KeyY', where: 'terminal'},
    {key: 'N', label: 'no', code: 'KeyN', where: 'terminal'},
    ...Array.from({length: 10}, (_, digit) => ({key: String(digit), label: 'thrust ' + digit,
                                               code: 'Digit' + digit, where: 'both'})),
    {key: 'Enter', label: 'go on', code: 'Enter', where: 'both'},
  ];

  function press(entry) {
    if (page.ended) return;
    if (page.showingTerminal) {
      // The terminal's own input: what the line editor gets from a typed key.
      page.term.input(entry.key === 'Enter' ? '\r' : entry.key, true);
      return;
    }
    window.dispatchEvent(new KeyboardEvent('keydown', {key: entry.key, code: entry.code, bubbles: true,
                                                       cancelable: true}));
  }

  const controls = document.createElement('div');
  controls.id = 'controls';
  controls.setAttribute('role', 'group');
  controls.setAttribute('aria-label', 'The game\'s keys');
  const rows = {top: document.createElement('div'), digits: document.createElement('div')};
  rows.top.className = 'keys-row';
  rows.digits.className = 'keys-row digits';
  for (const entry of keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = entry.key;
    button.setAttribute('aria-label', entry.label);
    button.dataset.where = entry.where;
    button.className = 'key';
    // Taken at the press, as a key is: nothing waits for the finger to lift. The press keeps the focus
    // where it is, so the canvas or the terminal keeps its keys.
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.pressedByPointer = true;
      press(entry);
    });
    // Enter or Space on a button focused from the keyboard.
    button.addEventListener('click', () => {
      if (!button.pressedByPointer) press(entry);
      button.pressedByPointer = false;
    });
    (/^\d$/.test(entry.key) ? rows.digits : rows.top).appendChild(button);
  }

  const slider = document.createElement('input');
  slider.type = 'range';
  slider.id = 'thrust';
  slider.min = '0';
  slider.max = '1';
  slider.step = '0.001';
  slider.value = '0';
  slider.dataset.where = 'graphics';
  slider.setAttribute('aria-label', 'thrust, as a gamepad\'s trigger');
  slider.addEventListener('input', () => page.slideThrust?.(Number(slider.value)));
  const sliderRow = document.createElement('label');
  sliderRow.className = 'keys-row slider';
  sliderRow.dataset.where = 'graphics';
  sliderRow.append('thrust ', slider);

  controls.append(rows.top, rows.digits, sliderRow);
  screenArea.after(controls);

  // Where the keyboard is the player's, one line names the keys.
  const line = document.createElement('p');
  line.id = 'keys';
  line.textContent = 'Keys: b begin, c credits, i instructions, q quit, 0 to 9 thrust, Enter go on; ' +
                     'Alt+Enter or a double click: fullscreen';
  screenArea.after(line);

  const toggle = document.createElement('button');
  toggle.type = 'button';
  toggle.id = 'touch-toggle';
  toggle.textContent = 'Touch keys';
  document.getElementById('status').before(toggle);
  function showControls(shown) {
    body.classList.toggle('touch', shown);
    toggle.setAttribute('aria-pressed', String(shown));
    window.dispatchEvent(new Event('resize'));
  }
  toggle.addEventListener('click', () => showControls(!body.classList.contains('touch')));
  showControls(window.matchMedia('(pointer: coarse)').matches);

  // Y and N while the terminal asks, the menu's letters and the slider while the canvas has the keys.
  function showFor(graphics) {
    controls.dataset.screen = graphics ? 'graphics' : 'terminal';
  }
  const showScreen = page.showScreen;
  // The controls change first: the screen area they leave is where the canvas is fitted.
  page.showScreen = (graphics) => {
    showFor(graphics);
    showScreen(graphics);
  };
  showFor(!page.showingTerminal && page.showingTerminal !== undefined);

  // A tap on the terminal opens the phone's keyboard for the name.
  document.getElementById('terminal').addEventListener('click', () => page.term.focus());
})();
