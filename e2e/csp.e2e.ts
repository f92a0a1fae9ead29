// The document's content security policy at work in the real web view: what a page script may
// not load or run. Each blocked request is proven blocked twice over: the page reports a policy
// violation, and a loopback server that would have answered never sees the request.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { appBinary, launchApp, type RunningApp } from '../tools/harness/app';
import { bridgeContract, bundlePath } from '../tools/harness/bridge';
import { startDisplay, type Display } from '../tools/harness/display';
import { compiledStaticDataUrl } from './support/static_data';
import { startHttpWitness, type HttpWitness } from './support/witness';

let display: Display;
let app: RunningApp;
let witness: HttpWitness;

beforeAll(async () => {
  display = await startDisplay();
  app = await launchApp(display);
  witness = await startHttpWitness();
});

afterAll(async () => {
  await app?.stop();
  await witness?.close();
  await display?.stop();
});

interface Attempt {
  /** What the page saw of its own attempt: "fetched", "rejected", "loaded", "error", ... */
  result: string;
  /** Whether an inline script or a script from elsewhere ran. */
  scriptRan: boolean;
  violations: { directive: string; blocked: string }[];
}

/** The origin of the static-data service that the build under test was compiled with. */
function staticDataOrigin(): string {
  const url = compiledStaticDataUrl(appBinary());
  if (!url) throw new Error('the build under test names no static-data service');
  return new URL(url).origin;
}

type AttemptKind = 'inline-script' | 'fetch' | 'script' | 'frame' | 'base' | 'form';

/**
 * Runs one attempt in the page and collects the policy violations it caused. A blocked attempt
 * settles once its violation is reported; an allowed one once the attempt itself has settled.
 */
function attempt(kind: AttemptKind, target: string, expectViolation: boolean): Promise<Attempt> {
  return app.session.execute<Attempt>(
    `const [kind, target, expectViolation] = arguments;
     const violations = [];
     let reported;
     const violationSeen = new Promise((resolve) => (reported = resolve));
     const onViolation = (event) => {
       violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
       reported();
     };
     document.addEventListener('securitypolicyviolation', onViolation);
     window.attemptedScriptRan = false;
     let settled;
     if (kind === 'inline-script') {
       const script = document.createElement('script');
       script.textContent = 'window.attemptedScriptRan = true;';
       document.head.append(script);
       settled = Promise.resolve('inserted');
     } else if (kind === 'fetch') {
       const abort = new AbortController();
       settled = fetch(target, { signal: abort.signal }).then(() => 'fetched', () => 'rejected');
       // An allowed request may wait on the network; the policy has spoken by the time it starts.
       if (!expectViolation) setTimeout(() => abort.abort(), 1000);
     } else if (kind === 'script') {
       settled = new Promise((resolve) => {
         const script = document.createElement('script');
         script.src = target + '/attempt.js';
         script.onload = () => resolve('loaded');
         script.onerror = () => resolve('error');
         document.head.append(script);
       });
     } else if (kind === 'base') {
       // A base element would re-point every relative URL the page loads after it.
       const base = document.createElement('base');
       base.href = target + '/';
       document.head.prepend(base);
       settled = Promise.resolve(document.baseURI.startsWith(target) ? 'rebased' : 'kept');
       base.remove();
     } else if (kind === 'form') {
       const form = document.createElement('form');
       form.method = 'post';
       form.action = target + '/attempt';
       form.append(Object.assign(document.createElement('input'), { name: 'data', value: 'page data' }));
       document.body.append(form);
       form.submit();
       form.remove();
       settled = Promise.resolve('submitted');
     } else {
       const frame = document.createElement('iframe');
       frame.src = target + '/attempt.html';
       document.body.append(frame);
       settled = Promise.resolve('inserted');
     }
     const result = await settled;
     if (expectViolation) await violationSeen;
     // Violation reports are queued tasks: let any that are still pending arrive.
     await new Promise((resolve) => setTimeout(resolve, 0));
     document.removeEventListener('securitypolicyviolation', onViolation);
     return { result, scriptRan: window.attemptedScriptRan || window.foreignScriptRan === true, violations };`,
    kind,
    target,
    expectViolation,
  );
}

describe('the policy the document is served with', () => {
  test('each embedded file arrives with its type, nosniff and the same policy', async () => {
    const files = bridgeContract.bundle.map(bundlePath);
    const served = await app.session.execute<{ path: string; status: number; type: string | null; nosniff: string | null; csp: string | null }[]>(
      `return Promise.all(arguments[0].map(async (path) => {
         const response = await fetch(path);
         const header = (name) => response.headers.get(name);
         return { path, status: response.status, type: header('content-type'), nosniff: header('x-content-type-options'), csp: header('content-security-policy') };
       }));`,
      files,
    );
    const typeOf: Record<string, string> = { html: 'text/html', js: 'text/javascript', css: 'text/css', svg: 'image/svg+xml', webp: 'image/webp', woff2: 'font/woff2' };
    const types = files.map((path) => typeOf[path.slice(path.lastIndexOf('.') + 1)]);
    expect(served.map(({ path, status, type, nosniff }) => ({ path, status, type: type?.split(';')[0], nosniff }))).toEqual(
      files.map((path, index) => ({ path, status: 200, type: types[index], nosniff: 'nosniff' })),
    );
    expect(new Set(served.map((file) => file.csp)).size).toBe(1);
  });

  test('there is no other route', async () => {
    const status = await app.session.execute<number | string>(
      `return fetch('/index.htm').then((response) => response.status, (error) => error.name);`,
    );
    expect(status).not.toBe(200);
  });

  test('the policy allows only the app origin, and the static-data service for images and fetches', async () => {
    const csp = await app.session.execute<string>(`return (await fetch('/index.html')).headers.get('content-security-policy');`);
    const directives = Object.fromEntries(
      csp
        .split(';')
        .map((directive) => directive.trim().split(/\s+/))
        .filter((words) => words[0])
        .map(([name, ...sources]) => [name, sources]),
    );
    const staticData = staticDataOrigin();
    expect(directives).toEqual({
      'default-src': ["'self'"],
      'script-src': ["'self'"],
      'style-src': ["'self'", "'unsafe-inline'"],
      'img-src': ["'self'", staticData, 'data:'],
      // No IPC endpoint: the bridge is not a network address, so none is listed.
      'connect-src': ["'self'", staticData],
      'font-src': ["'self'"],
      'base-uri': ["'none'"],
      'form-action': ["'none'"],
    });
  });
});

describe('blocked by the policy', () => {
  test('an inline script inserted by a page script does not run', async () => {
    const outcome = await attempt('inline-script', '', true);
    expect(outcome.scriptRan).toBe(false);
    expect(outcome.violations).toEqual([{ directive: expect.stringMatching(/^script-src/), blocked: 'inline' }]);
  });

  test.each<[string, AttemptKind, string]>([
    ['a fetch of another origin', 'fetch', 'connect-src'],
    ['a script from another origin', 'script', 'script-src'],
    ['a frame of another origin', 'frame', 'frame-src'],
    ['a base element pointing at another origin', 'base', 'base-uri'],
    ['a form posting to another origin', 'form', 'form-action'],
  ])('%s is refused before it leaves the page', async (_, kind, directive) => {
    const before = witness.requests.length;
    const outcome = await attempt(kind, witness.origin, true);
    expect(outcome.violations).toEqual([{ directive: expect.stringMatching(new RegExp(`^${directive}`)), blocked: expect.stringContaining(witness.origin) }]);
    expect(outcome.scriptRan).toBe(false);
    if (kind === 'fetch') expect(outcome.result).toBe('rejected');
    if (kind === 'script') expect(outcome.result).toBe('error');
    if (kind === 'base') expect(outcome.result).toBe('kept');
    expect(witness.requests.slice(before)).toEqual([]);
  });

  test('a fetch of an HTTPS host other than the static-data service is refused', async () => {
    const outcome = await attempt('fetch', 'https://example.org/api/versions.json', true);
    expect(outcome).toEqual({
      result: 'rejected',
      scriptRan: false,
      violations: [{ directive: 'connect-src', blocked: expect.stringContaining('https://example.org') }],
    });
  });
});

test('a fetch of the static-data service is let through by the policy', async () => {
  const staticData = staticDataOrigin();
  // Whether the request then succeeds depends on the network; the policy must not be what stops it.
  const outcome = await attempt('fetch', `${staticData}/api/versions.json`, false);
  expect(outcome.violations).toEqual([]);
});
