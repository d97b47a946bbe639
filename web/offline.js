// The page asks the browser to keep it for offline play (sw.js, written by the site's build). Where the
// browser cannot (a page opened from a file, an address that is not secure) the page plays online as ever.
'use strict';
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch((error) => console.info('Not kept offline:', error.message));
  });
}
