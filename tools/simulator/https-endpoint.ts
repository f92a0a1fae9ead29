// One HTTPS listener on 127.0.0.1 that can be opened and closed again on the same port (a game
// that stops refuses connections, as the real one does), can change its certificate while it
// runs, and drops every open connection when it closes, hanging requests included.
import { createServer, type Server } from 'node:https';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Socket } from 'node:net';
import type { ServerIdentity } from './certificates';

export type Handler = (request: IncomingMessage, response: ServerResponse) => void;

export interface HttpsEndpoint {
  /** Starts listening; port 0 takes a free port. Resolves with the port. */
  open: (port: number) => Promise<number>;
  close: () => Promise<void>;
  readonly isOpen: boolean;
  readonly port: number | undefined;
  setIdentity: (identity: ServerIdentity) => void;
}

export function httpsEndpoint(identity: ServerIdentity, handler: Handler): HttpsEndpoint {
  let current = identity;
  let server: Server | undefined;
  let port: number | undefined;
  const sockets = new Set<Socket>();

  const open = async (wanted: number): Promise<number> => {
    if (server) return port ?? wanted;
    const opened = createServer({ key: current.key, cert: current.cert }, handler);
    opened.on('connection', (socket: Socket) => {
      sockets.add(socket);
      socket.once('close', () => sockets.delete(socket));
    });
    // A client that breaks off its handshake is no fault of the simulator's.
    opened.on('tlsClientError', () => undefined);
    await new Promise<void>((resolve, reject) => {
      opened.once('error', reject);
      opened.listen(wanted, '127.0.0.1', () => {
        opened.off('error', reject);
        resolve();
      });
    });
    server = opened;
    const address = opened.address();
    port = typeof address === 'object' && address ? address.port : wanted;
    return port;
  };

  const close = async (): Promise<void> => {
    const closing = server;
    if (!closing) return;
    server = undefined;
    const closed = new Promise<void>((resolve) => closing.close(() => resolve()));
    for (const socket of sockets) socket.destroy();
    sockets.clear();
    await closed;
  };

  return {
    open,
    close,
    get isOpen() {
      return server !== undefined;
    },
    get port() {
      return port;
    },
    setIdentity: (next) => {
      current = next;
      server?.setSecureContext({ key: next.key, cert: next.cert });
      // A server with another certificate is, to its clients, another server: the connections they
      // keep open from before the change end, so their next request meets the new certificate.
      for (const socket of sockets) socket.destroy();
      sockets.clear();
    },
  };
}
