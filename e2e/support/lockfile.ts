// A game-client lockfile that tells the test whether the app read it: its port field names a
// loopback listener that counts connections (a read that went on to a request), and its access
// time is set into the past before each call (a read that stopped short of one), where the file
// system records access times.
import { readFile, rm, stat, utimes, writeFile } from 'node:fs/promises';
import { countConnections, type ConnectionCounter } from './witness';

const longAgo = new Date('2000-01-01T00:00:00Z');

export interface WatchedLockfile {
  path: string;
  /** Whether the file system shows reads in access times here. */
  accessTimesRecorded: boolean;
  write: () => Promise<void>;
  remove: () => Promise<void>;
  /** Starts watching; the returned probe says whether the app read the lockfile since. */
  watch: () => Promise<() => Promise<boolean>>;
  close: () => Promise<void>;
}

export async function watchedLockfile(path: string): Promise<WatchedLockfile> {
  const listener: ConnectionCounter = await countConnections();
  const write = (): Promise<void> => writeFile(path, `LeagueClient:4242:${listener.port}:e2e-password:https`);
  const markUnread = async (): Promise<number> => {
    await utimes(path, longAgo, (await stat(path)).mtime);
    return (await stat(path)).atimeMs;
  };

  await write();
  const unread = await markUnread();
  await readFile(path);
  const accessTimesRecorded = (await stat(path)).atimeMs !== unread;

  return {
    path,
    accessTimesRecorded,
    write,
    remove: () => rm(path, { force: true }),
    watch: async () => {
      const connections = listener.count();
      const atime = await markUnread().catch(() => undefined);
      return async () => {
        if (listener.count() > connections) return true;
        if (!accessTimesRecorded || atime === undefined) return false;
        return (await stat(path)).atimeMs !== atime;
      };
    },
    close: listener.close,
  };
}
