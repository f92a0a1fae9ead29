// The page's bridge script of the Windows backend, run as the web view runs it: at the start of a
// document, here in a fresh script context whose window is a stand-in for the document's, with a
// stand-in for chrome.webview. Usage: node page_bridge_test.mjs SCRIPT (the configured script).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const script = readFileSync(process.argv[2], 'utf8');
const appOrigin = 'https://rarezaru.localhost';
const pageObject = '__rarezaruBridge';

// A document at `origin`, the top one or a frame, with or without the web view's object.
function runIn({ origin = appOrigin, top = true, webview = true } = {}) {
  const host = {
    posted: [],
    listeners: [],
    postMessage(message) {
      this.posted.push(message);
    },
    addEventListener(type, listener) {
      if (type === 'message') this.listeners.push(listener);
    },
    deliver(data) {
      for (const listener of this.listeners) listener({ data });
    },
  };
  const window = { location: { origin }, chrome: webview ? { webview: host } : undefined };
  window.top = top ? window : { location: { origin: appOrigin } };
  vm.runInNewContext(script, { window });
  return { window, host, bridge: window[pageObject] };
}

const settled = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));

test('installs nothing outside the app top document', () => {
  const documents = [
    { what: 'a frame of the app', top: false },
    { what: 'a frame of another origin', origin: 'https://example.com', top: false },
    { what: 'another origin', origin: 'https://example.com' },
    { what: 'a longer host', origin: 'https://rarezaru.localhost.example.com' },
    { what: 'another port', origin: 'https://rarezaru.localhost:8443' },
    { what: 'plain http', origin: 'http://rarezaru.localhost' },
    { what: 'a blank document', origin: 'null' },
    { what: 'no web view object', webview: false },
  ];
  for (const { what, ...where } of documents) {
    const { window, host } = runIn(where);
    assert.equal(Object.getOwnPropertyDescriptor(window, pageObject), undefined, what);
    assert.deepEqual(host.listeners, [], what);
    assert.deepEqual(host.posted, [], what);
  }
});

test('installs a fixed object in the app top document', () => {
  const { window, bridge } = runIn();
  const descriptor = Object.getOwnPropertyDescriptor(window, pageObject);
  assert.ok(descriptor);
  assert.equal(descriptor.writable, false);
  assert.equal(descriptor.configurable, false);
  assert.equal(descriptor.enumerable, false);
  assert.ok(Object.isFrozen(bridge));
});

test('sends each call under its own number and settles it with the answer of that number', async () => {
  const { host, bridge } = runIn();
  const first = settled(bridge.call('{"scope":"command","name":"read_meta","args":{}}'));
  const second = settled(bridge.call('{"scope":"window","name":"minimize"}'));
  const third = settled(bridge.call('{"scope":"command","name":"nope"}'));
  assert.deepEqual(host.posted, [
    '1:{"scope":"command","name":"read_meta","args":{}}',
    '2:{"scope":"window","name":"minimize"}',
    '3:{"scope":"command","name":"nope"}',
  ]);
  // Answers arrive in any order; what is not an answer is passed over.
  host.deliver('{"id":2,"ok":true}\nnull');
  host.deliver('not json');
  host.deliver({ id: 1, ok: true });
  host.deliver('{"id":3,"ok":false,"error":"command nope not found"}');
  host.deliver('{"id":1,"ok":true}\n{"patch":"14.1"}');
  assert.deepEqual(await first, { value: '{"patch":"14.1"}' });
  assert.deepEqual(await second, { value: 'null' });
  assert.deepEqual(await third, { error: 'command nope not found' });
});

test('rejects a call that is not text, and an answer without its value', async () => {
  const { host, bridge } = runIn();
  assert.deepEqual(await settled(bridge.call({ scope: 'command' })), { error: 'a bridge call must be JSON text' });
  assert.deepEqual(host.posted, []);
  const call = settled(bridge.call('{}'));
  host.deliver('{"id":1,"ok":true}');
  assert.deepEqual(await call, { error: 'invalid reply from the host' });
});

test('passes the events of a channel to its listener until it stops listening', () => {
  const { host, bridge } = runIn();
  const heard = [];
  const stop = bridge.listen(4, (payload) => heard.push(payload));
  host.deliver('{"channel":4}\n{"received":10}');
  host.deliver('{"channel":5}\n{"received":99}');
  stop();
  host.deliver('{"channel":4}\n{"received":20}');
  assert.deepEqual(heard, ['{"received":10}']);
});
