// Replays in the page: each run is recorded as the desktop's --record records it, and "Download this
// run's replay" saves it once the run is over; "Watch a replay" plays a replay file at its recorded pace,
// as --replay does, and so does a replay on this page's own server named by ?replay=URL.
'use strict';
(() => {
  const page = window.glimmerquakePage;
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  // The file chosen to watch, kept over the reload that gives it a fresh run.
  const chosenKey = 'glimmerquake replay to watch';

  // Why the replay asked for is not played, said once the run has started (which clears the status line).
  let refusal = null;
  function toWatch() {
    const chosen = sessionStorage.getItem(chosenKey);
    if (chosen !== null) {
      sessionStorage.removeItem(chosenKey);
      return Promise.resolve(chosen);
    }
    const named = new URLSearchParams(location.search).get('replay');
    if (named === null) return null;
    const url = new URL(named, location.href);
    if (url.origin !== location.origin) {
      refusal = 'A replay is watched only from this page\'s own server.';
      return Promise.resolve(null);
    }
    return fetch(url, {cache: 'no-store'})
      .then((answer) => {
        if (!answer.ok) throw new Error(`${answer.status} ${answer.statusText}`);
        return answer.text();
      })
      .catch((error) => {
        refusal = 'The replay could not be fetched: ' + error.message;
        return null;
      });
  }

  // The first run waits for the replay it is to play; later runs are the player's own.
  const watched = toWatch();
  if (watched) {
    const start = window.Glimmerquake;
    window.Glimmerquake = (module) => {
      window.Glimmerquake = start;
      return watched.then((text) => {
        const started = start(text === null ? module : {...module, replay: text});
        if (refusal) status.textContent = refusal;
        return started;
      });
    };
  }

  const download = document.createElement('button');
  download.type = 'button';
  download.id = 'download-replay';
  download.textContent = 'Download this run\'s replay';
  download.hidden = true;
  const watch = document.createElement('label');
  watch.id = 'watch-replay';
  watch.textContent = 'Watch a replay';
  const file = document.createElement('input');
  file.type = 'file';
  file.accept = '.replay,text/plain';
  file.hidden = true;
  watch.appendChild(file);
  status.before(download, watch);

  let replay = null;
  const programEnded = page.programEnded;
  page.programEnded = (code) => {
    programEnded(code);
    replay = page.recordedReplay ? page.recordedReplay() : null;
    download.hidden = replay === null;
  };
  again.addEventListener('click', () => {
    download.hidden = true;
    replay = null;
  });

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-` +
           `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }
  download.addEventListener('click', () => {
    if (replay === null) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([replay], {type: 'text/plain'}));
    link.download = `glimmerquake-${stamp(new Date())}.replay`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });

  // A fresh page plays the replay: the game starts a run from its first question, never in the middle.
  file.addEventListener('change', async () => {
    const chosen = file.files[0];
    if (!chosen) return;
    sessionStorage.setItem(chosenKey, await chosen.text());
    file.value = '';
    location.reload();
  });
})();
