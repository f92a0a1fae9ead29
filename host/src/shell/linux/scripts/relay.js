// The relay, injected into the app's top document only, in the bridge's own script world. That
// world alone holds the host's message handler, so a frame of any other document (a cross-origin
// one included) cannot reach it: the page's scripts reach the host only through these events.
(() => {
  'use strict';
  // The handler the shell registers; the @NAME@ fields are filled in from the bridge contract.
  const host = window.webkit.messageHandlers['@RAREZARU_BRIDGE_MESSAGE_HANDLER@'];

  const send = (type, message) => {
    window.dispatchEvent(new CustomEvent(type, { detail: JSON.stringify(message) }));
  };
  // A reply's value is JSON text already, and can be tens of kilobytes: it follows its header line
  // as it stands, rather than being quoted into the header and read out of it again.
  const sendReply = (header, value) => {
    const text = JSON.stringify(header);
    window.dispatchEvent(new CustomEvent('@RAREZARU_BRIDGE_CHANNEL_REPLY@', { detail: value === undefined ? text : `${text}\n${value}` }));
  };
  const failureText = (error) => (error instanceof Error ? error.message : String(error));

  // The host's cap on one request (max_request_bytes); real calls are under 200 bytes. The call's
  // envelope quotes the request, so its text may run a little longer than the request itself.
  const maxRequestLength = 64 * 1024;
  const maxCallLength = maxRequestLength + 1024;

  window.addEventListener('@RAREZARU_BRIDGE_CHANNEL_CALL@', (event) => {
    if (typeof event.detail !== 'string') return;
    if (event.detail.length > maxCallLength) {
      // Refused unread: the page's end writes the id first, so the call can still be answered.
      const id = /^\{"id":(\d{1,15}),/.exec(event.detail.slice(0, 32));
      if (id) sendReply({ id: Number(id[1]), ok: false, error: 'invalid bridge call' });
      return;
    }
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (!call || typeof call.id !== 'number' || typeof call.request !== 'string') return;
    if (call.request.length > maxRequestLength) {
      sendReply({ id: call.id, ok: false, error: 'invalid bridge call' });
      return;
    }
    // The host answers with the value as JSON text, or rejects with the failure text.
    host.postMessage(call.request).then(
      (value) => (typeof value === 'string'
        ? sendReply({ id: call.id, ok: true }, value)
        : sendReply({ id: call.id, ok: false, error: 'invalid reply from the host' })),
      (error) => sendReply({ id: call.id, ok: false, error: failureText(error) }),
    );
  });

  // The host calls this, in this world, to deliver an event to the page's listener on `channel`.
  globalThis['@RAREZARU_BRIDGE_RELAY_EVENT@'] = (channel, payload) => send('@RAREZARU_BRIDGE_CHANNEL_EVENT@', { channel, payload });
})();
