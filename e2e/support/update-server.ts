// A local update server for one test file: HTTPS on 127.0.0.1 with a test root made at start, the
// manifest at /latest.json and artifacts at paths the test chooses. An artifact can be served with
// or without a content length, held part-way until the test lets it go, or cut off part-way.
import type { IncomingMessage, ServerResponse } from 'node:http';
import { join } from 'node:path';
import { serverIdentity, testRoot } from '../../tools/simulator/certificates';
import { httpsEndpoint, type HttpsEndpoint } from '../../tools/simulator/https-endpoint';

export interface ArtifactServing {
  readonly bytes: Buffer;
  /** False sends the body chunked, with no content length. */
  readonly withLength: boolean;
  /** Holds the body after this many bytes until `release()`. */
  readonly holdAfter?: number;
  /** Breaks the connection after this many bytes, as a dropped download does. */
  readonly cutAfter?: number;
}

export interface UpdateServer {
  /** "https://127.0.0.1:PORT" */
  readonly origin: string;
  readonly manifestUrl: string;
  /** PEM text of the root the server's certificate chains to. */
  readonly rootPem: string;
  /** Every request's path, in order of arrival. */
  readonly requests: string[];
  setManifest(text: string): void;
  serveArtifact(path: string, serving: ArtifactServing): void;
  /** Resolves once a held artifact has sent its first part. */
  untilHeld(): Promise<void>;
  /** Lets every held artifact send the rest of its body. */
  release(): void;
  close(): Promise<void>;
}

const manifestPath = '/latest.json';
/** Bytes per write, so that the client sees its progress in several steps. */
const chunkSize = 64 * 1024;

function writeAll(response: ServerResponse, bytes: Buffer): Promise<void> {
  return new Promise((resolve) => {
    const next = (offset: number): void => {
      if (offset >= bytes.length || response.destroyed) return resolve();
      const more = response.write(bytes.subarray(offset, offset + chunkSize));
      if (more) setImmediate(() => next(offset + chunkSize));
      else response.once('drain', () => next(offset + chunkSize));
    };
    next(0);
  });
}

export async function startUpdateServer(certificateDir: string): Promise<UpdateServer> {
  const root = await testRoot(certificateDir, 'Rarezaru Test Update Root', 'update-root');
  const identity = await serverIdentity(root, join(certificateDir, 'server'), 'update-server');
  let manifest = '';
  const artifacts = new Map<string, ArtifactServing>();
  const requests: string[] = [];
  let releaseHeld: () => void = () => undefined;
  let released = new Promise<void>((resolve) => (releaseHeld = resolve));
  let heldNow: () => void = () => undefined;
  let held = new Promise<void>((resolve) => (heldNow = resolve));

  const sendArtifact = async (serving: ArtifactServing, response: ServerResponse): Promise<void> => {
    const headers: Record<string, string | number> = { 'content-type': 'application/octet-stream' };
    if (serving.withLength) headers['content-length'] = serving.bytes.length;
    response.writeHead(200, headers);
    const stop = serving.cutAfter ?? serving.holdAfter ?? serving.bytes.length;
    await writeAll(response, serving.bytes.subarray(0, stop));
    if (serving.cutAfter !== undefined) {
      response.destroy();
      return;
    }
    if (serving.holdAfter !== undefined) {
      heldNow();
      await released;
      await writeAll(response, serving.bytes.subarray(serving.holdAfter));
    }
    response.end();
  };

  const handler = (request: IncomingMessage, response: ServerResponse): void => {
    const path = request.url ?? '';
    requests.push(path);
    const artifact = artifacts.get(path);
    if (path === manifestPath && manifest !== '') {
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(manifest);
    } else if (artifact) {
      void sendArtifact(artifact, response);
    } else {
      response.writeHead(404);
      response.end();
    }
  };

  const endpoint: HttpsEndpoint = httpsEndpoint(identity, handler);
  const port = await endpoint.open(0);
  const origin = `https://127.0.0.1:${port}`;
  return {
    origin,
    manifestUrl: `${origin}${manifestPath}`,
    rootPem: root.certificatePem,
    requests,
    setManifest: (text) => {
      manifest = text;
    },
    serveArtifact: (path, serving) => {
      artifacts.set(path, serving);
      held = new Promise<void>((resolve) => (heldNow = resolve));
      released = new Promise<void>((resolve) => (releaseHeld = resolve));
    },
    untilHeld: () => held,
    release: () => releaseHeld(),
    close: async () => {
      releaseHeld();
      await endpoint.close();
    },
  };
}
