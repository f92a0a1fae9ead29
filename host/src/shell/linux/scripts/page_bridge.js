// The page's end of the bridge, injected into the app's top document before any of its scripts
// run. It sends each call to the relay as an event and settles the call when the relay answers.
// The relay lives in a script world of its own that only the shell can reach; no other frame,
// and no script that is not the app's own document, gets a route to the host.
// The @NAME@ fields are filled in from the bridge contract when the host is built.
(() => {
  'use strict';
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;

  // Only text crosses between the two worlds: an object made in one world is not readable in the other.
  const readDetail = (event) => {
    if (typeof event.detail !== 'string') return undefined;
    try {
      return JSON.parse(event.detail);
    } catch {
      return undefined;
    }
  };

  // A reply is a header line of JSON ({id, ok} or {id, ok: false, error}), then for a success the
  // value's JSON text as the host sent it. JSON text written by JSON.stringify holds no raw line break.
  const readReply = (event) => {
    if (typeof event.detail !== 'string') return undefined;
    const end = event.detail.indexOf('\n');
    try {
      const header = JSON.parse(end < 0 ? event.detail : event.detail.slice(0, end));
      return header && typeof header === 'object' ? { header, value: end < 0 ? undefined : event.detail.slice(end + 1) } : undefined;
    } catch {
      return undefined;
    }
  };

  window.addEventListener('@RAREZARU_BRIDGE_CHANNEL_REPLY@', (event) => {
    const reply = readReply(event);
    const call = reply && pending.get(reply.header.id);
    if (!call) return;
    pending.delete(reply.header.id);
    if (reply.header.ok === true && reply.value !== undefined) call.resolve(reply.value);
    else call.reject(typeof reply.header.error === 'string' ? reply.header.error : 'invalid reply from the host');
  });

  window.addEventListener('@RAREZARU_BRIDGE_CHANNEL_EVENT@', (event) => {
    const message = readDetail(event);
    const listener = message && listeners.get(message.channel);
    if (listener && typeof message.payload === 'string') listener(message.payload);
  });

  const bridge = Object.freeze({
    call(request) {
      if (typeof request !== 'string') return Promise.reject('a bridge call must be JSON text');
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        window.dispatchEvent(new CustomEvent('@RAREZARU_BRIDGE_CHANNEL_CALL@', { detail: JSON.stringify({ id, request }) }));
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
