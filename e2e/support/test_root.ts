// A root certificate of the test's own and an HTTPS server on a free loopback port whose chain ends
// at it: what a test build of the app is pointed at in place of the game's live API and root.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { output } from '../../tools/harness/processes';

export interface TestRootServer {
  /** "https://127.0.0.1:PORT" */
  origin: string;
  /** The PEM file of the root the server's certificate chains to. */
  rootPemPath: string;
  /** The paths requested so far, in order. */
  requests: string[];
  close: () => Promise<void>;
}

/** Makes a root and a server certificate with the openssl tool; the server answers every path with `body` as JSON. */
export async function startTestRootServer(body: unknown): Promise<TestRootServer> {
  const dir = await mkdtemp(join(tmpdir(), 'rarezaru-e2e-root-'));
  const file = (name: string) => join(dir, name);
  const key = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  await output('openssl', ['req', '-x509', ...key, '-keyout', file('root.key'), '-out', file('root.pem'), '-subj', '/CN=Rarezaru test root', '-days', '2']);
  await output('openssl', ['req', ...key, '-keyout', file('server.key'), '-out', file('server.csr'), '-subj', '/CN=127.0.0.1']);
  await output('openssl', ['x509', '-req', '-in', file('server.csr'), '-CA', file('root.pem'), '-CAkey', file('root.key'),
    '-set_serial', '2', '-days', '2', '-out', file('server.pem')]);

  const requests: string[] = [];
  const server: Server = createServer({ key: await readFile(file('server.key')), cert: await readFile(file('server.pem')) }, (request, response) => {
    requests.push(request.url ?? '/');
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end(JSON.stringify(body));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    origin: `https://127.0.0.1:${port}`,
    rootPemPath: file('root.pem'),
    requests,
    close: async () => {
      await new Promise<void>((resolve) => server.close(() => resolve()));
      await rm(dir, { recursive: true, force: true });
    },
  };
}
