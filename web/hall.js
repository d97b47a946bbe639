// Sending a win to the hall of fame, when the page is served by one (the hall answers its table's API at
// load; a plain static host does not, and there the page offers nothing). The player opts in for each win
// and is told first what goes with it: the typed name and the run's date and time. A win that cannot be
// sent now (the page offline, the hall away or failing) is kept in the browser and offered again on a
// later visit when the hall answers. What the hall answers is outside text: it is shown as text only.
'use strict';
(() => {
  const page = window.glimmerquakePage;
  const again = document.getElementById('again');
  const status = document.getElementById('status');
  const tokenKey = 'glimmerquake hall token';
  const keptKey = 'glimmerquake wins for the hall';
  // Set once a hall has answered on this origin: only then is a win made offline worth keeping for it.
  const seenKey = 'glimmerquake hall seen';
  // The oldest kept wins go first when there are more than this.
  const mostKept = 20;

  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch {
      return null;
    }
  }
  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  }

  // 256 random bits, base64url without padding; made once per browser and kept, never shown.
  let sessionToken = null;
  function token() {
    const kept = stored(tokenKey);
    if (kept !== null && /^[A-Za-z0-9_-]{22,128}$/.test(kept)) return kept;
    if (sessionToken !== null) return sessionToken;
    const bytes = crypto.getRandomValues(new Uint8Array(32));
    const made = btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    if (!store(tokenKey, made)) sessionToken = made;
    return made;
  }

  function keptWins() {
    try {
      const list = JSON.parse(stored(keptKey) || '[]');
      return Array.isArray(list) ? list.filter((replay) => typeof replay === 'string') : [];
    } catch {
      return [];
    }
  }
  function keepWin(replay) {
    const list = keptWins().filter((each) => each !== replay);
    list.push(replay);
    return store(keptKey, JSON.stringify(list.slice(-mostKept)));
  }
  function forgetWin(replay) {
    store(keptKey, JSON.stringify(keptWins().filter((each) => each !== replay)));
  }

  // Whether the page's origin is a hall: its table answers as the hall's API does.
  const hallAnswers = fetch('/api/v1/entries?limit=0', {cache: 'no-store', headers: {Accept: 'application/json'}})
    .then((answer) => (answer.ok ? answer.json() : null))
    .then((table) => table !== null && Array.isArray(table.entries) && typeof table.total === 'number')
    .catch(() => false)
    .then((hall) => {
      if (hall) store(seenKey, '1');
      return hall;
    });

  // What the replay says of itself, for the player to read before sending: the name typed for the table
  // (the first line typed after the last flight) and the clock lines of the run's start.
  function unquoted(text) {
    return text.replace(/\\(.)/g, '$1');
  }
  function described(replay) {
    const date = /^date (\d{4}-\d\d-\d\d)/m.exec(replay);
    const time = /^time (\d\d:\d\d:\d\d)/m.exec(replay);
    const afterFlights = replay.slice(Math.max(0, replay.lastIndexOf('\nflight ')));
    const name = /^line "(.*)"$/m.exec(afterFlights);
    return {name: name ? unquoted(name[1]) : '', when: [date && date[1], time && time[1]].filter(Boolean).join(' ')};
  }
  function isWin(replay) {
    return typeof replay === 'string' && /\nend code 0 mission succeeded /.test(replay);
  }

  function button(id, text) {
    const made = document.createElement('button');
    made.type = 'button';
    made.id = id;
    made.textContent = text;
    return made;
  }
  const send = button('send-win', 'Send this win to the hall of fame');
  const note = document.createElement('span');
  note.id = 'send-note';
  const confirmSend = button('send-confirm', 'Send');
  const notNow = button('send-cancel', 'Not now');
  const answer = document.createElement('span');
  answer.id = 'hall-answer';
  for (const element of [send, note, confirmSend, notNow]) element.hidden = true;
  status.before(send, note, confirmSend, notNow);
  status.after(answer);

  // The win on offer: this run's, or one kept from before.
  let offered = null;
  function showAsking(asking) {
    note.hidden = !asking;
    confirmSend.hidden = !asking;
    notNow.hidden = !asking;
    send.hidden = offered === null || asking;
  }
  function offer(replay, kept) {
    offered = replay;
    if (kept) {
      const {name, when} = described(replay);
      answer.textContent = `A win of ${when || 'an earlier visit'}${name ? ` by ${name}` : ''} was not sent yet.`;
    }
    showAsking(false);
  }
  function withdraw() {
    offered = null;
    showAsking(false);
  }
  function backToGame() {
    if (page.ended === false) page.term.focus();
  }

  send.addEventListener('click', () => {
    if (offered === null) return;
    const {name, when} = described(offered);
    note.textContent = `The hall of fame shows the name typed for the table${name ? ` (${name})` : ''} and ` +
                       `keeps the run's date and time${when ? ` (${when})` : ''}.`;
    showAsking(true);
    confirmSend.focus();
  });
  notNow.addEventListener('click', () => {
    showAsking(false);
    backToGame();
  });

  function minutesOf(retryAfter) {
    const seconds = Number(retryAfter);
    return Number.isFinite(seconds) && seconds > 0 ? ` in ${Math.ceil(seconds / 60)} minute(s)` : ' later';
  }

  // What the hall's answer means for the win: said to the player, and whether the win is kept to send again.
  async function sent(response) {
    let body = null;
    try {
      body = await response.json();
    } catch {
      body = null;
    }
    const reason = body && typeof body.error === 'string' ? body.error : `${response.status} ${response.statusText}`;
    switch (response.status) {
      case 201:
        return {keep: false, say: `Sent: place ${body && body.place} in the hall of fame.`};
      case 409:
        return {keep: false, say: 'This run is already in the hall of fame.'};
      case 429:
        return {keep: true, say: `The hall takes no more wins from here for now: it is kept, to send again` +
                                 `${minutesOf(response.headers.get('Retry-After'))}.`};
      default:
        if (response.status >= 500) {
          return {keep: true, say: `The hall cannot take it now (${reason}): the win is kept and offered again ` +
                                   'on a later visit.'};
        }
        return {keep: false, say: `The hall refused this win: ${reason}.`};
    }
  }

  confirmSend.addEventListener('click', async () => {
    const replay = offered;
    if (replay === null) return;
    withdraw();
    answer.textContent = 'Sending...';
    let outcome;
    try {
      const response = await fetch('/api/v1/entries', {
        method: 'POST', cache: 'no-store', body: replay,
        headers: {'Authorization': 'Bearer ' + token(), 'Content-Type': 'text/plain'},
      });
      outcome = await sent(response);
    } catch {
      outcome = {keep: true, say: 'The hall cannot be reached: the win is kept and offered again on a later visit.'};
    }
    if (outcome.keep && !keepWin(replay)) outcome.say += ' (The browser keeps nothing here, so it is lost.)';
    if (!outcome.keep) forgetWin(replay);
    answer.textContent = outcome.say;
    backToGame();
  });

  const programEnded = page.programEnded;
  page.programEnded = (code) => {
    programEnded(code);
    const replay = page.recordedReplay ? page.recordedReplay() : null;
    if (!isWin(replay)) return;
    hallAnswers.then((hall) => {
      if (hall) {
        answer.textContent = '';
        offer(replay, false);
      } else if (stored(seenKey) !== null && keepWin(replay)) {
        answer.textContent = 'The hall of fame cannot be reached: this win is kept and offered when it answers.';
      }
    });
  };
  again.addEventListener('click', () => {
    if (offered !== null && !keptWins().includes(offered)) withdraw();
    answer.textContent = '';
  });

  hallAnswers.then((hall) => {
    const kept = keptWins();
    if (hall && kept.length > 0 && offered === null) offer(kept[0], true);
  });
})();
