// The page's end of the bridge, run by the web view at the start of every document it creates,
// frames included, before any of the document's own scripts. It installs the bridge object in the
// app's top document only: a frame, or a document of any other origin, gets nothing, and the host
// answers no message but the top document's. Calls go to the host over chrome.webview.postMessage
// as "ID:REQUEST"; its answers come back as "HEADER\nVALUE" (see page_messages.hpp).
// The @NAME@ fields are filled in from the bridge contract and the app origin when the host is built.
(() => {
  'use strict';
  if (window !== window.top || window.location.origin !== '@RAREZARU_APP_ORIGIN@') return;
  const host = window.chrome && window.chrome.webview;
  if (!host) return;
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;

  // A header line of JSON ({id, ok}, {id, ok: false, error} or {channel}), then for a success or an
  // event the value's JSON text as the host sent it.
  const readMessage = (data) => {
    if (typeof data !== 'string') return undefined;
    const end = data.indexOf('\n');
    try {
      const header = JSON.parse(end < 0 ? data : data.slice(0, end));
      return header && typeof header === 'object' ? { header, value: end < 0 ? undefined : data.slice(end + 1) } : undefined;
    } catch {
      return undefined;
    }
  };

  host.addEventListener('message', (event) => {
    const message = readMessage(event.data);
    if (!message) return;
    const { header, value } = message;
    if (typeof header.channel === 'number') {
      const listener = listeners.get(header.channel);
      if (listener && value !== undefined) listener(value);
      return;
    }
    const call = pending.get(header.id);
    if (!call) return;
    pending.delete(header.id);
    if (header.ok === true && value !== undefined) call.resolve(value);
    else call.reject(typeof header.error === 'string' ? header.error : 'invalid reply from the host');
  });

  const bridge = Object.freeze({
    call(request) {
      if (typeof request !== 'string') return Promise.reject('a bridge call must be JSON text');
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        host.postMessage(`${id}:${request}`);
      });
    },
    listen(channel, listener) {
      listeners.set(channel, listener);
      return () => {
        if (listeners.get(channel) === listener) listeners.delete(channel);
      };
    },
  });
  Object.defineProperty(window, '@RAREZARU_BRIDGE_PAGE_BRIDGE@', { value: bridge, enumerable: false, writable: false, configurable: false });
})();
