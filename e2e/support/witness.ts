// Loopback servers that record who reached them, so a test can tell "blocked before it left the
// page" from "sent and failed", and "two calls in flight" from "one after the other".
import { createServer as createHttpServer, type Server as HttpServer } from 'node:http';
import { createServer as createTcpServer, type Socket } from 'node:net';

export interface HttpWitness {
  origin: string;
  /** The paths requested so far, in order. */
  requests: string[];
  close: () => Promise<void>;
}

/** An HTTP server on 127.0.0.1 that answers every path with a small page, script or JSON. */
export async function startHttpWitness(): Promise<HttpWitness> {
  const requests: string[] = [];
  const server: HttpServer = createHttpServer((request, response) => {
    const path = request.url ?? '/';
    requests.push(path);
    const type = path.endsWith('.js') ? 'text/javascript' : path.endsWith('.html') ? 'text/html' : 'application/json';
    const body = path.endsWith('.js') ? 'window.foreignScriptRan = true;' : path.endsWith('.html') ? '<p>foreign</p>' : '{}';
    response.writeHead(200, { 'content-type': type, 'access-control-allow-origin': '*' });
    response.end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

export interface HeldConnections {
  /** The free loopback port it listens on. */
  port: number;
  /** Resolves once `count` connections are open at the same time. */
  allOpen: Promise<void>;
  /** The largest number of connections that were open at once. */
  mostAtOnce: () => number;
  close: () => Promise<void>;
}

/**
 * A TCP listener on a free loopback port that keeps every connection open until `count` of them
 * are open together, then ends them all: the first by closing, the others by answering with bytes
 * that are not TLS, so each client sees a failure of its own kind.
 */
export async function holdConnections(count: number): Promise<HeldConnections> {
  const open = new Set<Socket>();
  let mostAtOnce = 0;
  let releaseAll: () => void = () => undefined;
  const allOpen = new Promise<void>((resolve) => (releaseAll = resolve));
  // The client's first bytes (its TLS hello), read before a socket answers: closing a socket with
  // unread data makes the kernel reset the connection, and the reset can beat the answer to the
  // client, which would then see the same failure on both connections.
  const hellos = new Map<Socket, Promise<void>>();
  const server = createTcpServer((socket) => {
    socket.on('error', () => undefined);
    socket.on('close', () => open.delete(socket));
    hellos.set(socket, new Promise((resolve) => socket.once('data', () => resolve())));
    open.add(socket);
    mostAtOnce = Math.max(mostAtOnce, open.size);
    if (open.size < count) return;
    releaseAll();
    [...open].forEach((held, index) => {
      if (index === 0) held.destroy();
      else void hellos.get(held)?.then(() => held.end('HTTP/1.1 400 Not TLS\r\n\r\n'));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  return {
    port: typeof address === 'object' && address ? address.port : 0,
    allOpen,
    mostAtOnce: () => mostAtOnce,
    close: () =>
      new Promise((resolve) => {
        open.forEach((socket) => socket.destroy());
        server.close(() => resolve());
      }),
  };
}

export interface ConnectionCounter {
  port: number;
  /** Connections accepted so far. */
  count: () => number;
  close: () => Promise<void>;
}

/** A TCP listener on a free loopback port that counts connections and drops each at once. */
export async function countConnections(): Promise<ConnectionCounter> {
  let count = 0;
  const server = createTcpServer((socket) => {
    count += 1;
    socket.on('error', () => undefined);
    socket.destroy();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  return {
    port: typeof address === 'object' && address ? address.port : 0,
    count: () => count,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
