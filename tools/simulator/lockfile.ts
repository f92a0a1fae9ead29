// The game client's lockfile: one line, "LeagueClient:pid:port:password:https", present while the
// client runs. It is replaced in one step, so a reader never sees half of a new one.
import { mkdir, rename, rm, writeFile } from 'node:fs/promises';
import { dirname } from 'node:path';

export interface LockfileFields {
  readonly pid: number;
  readonly port: number;
  readonly password: string;
}

export function lockfileText({ pid, port, password }: LockfileFields): string {
  return `LeagueClient:${pid}:${port}:${password}:https`;
}

export async function writeLockfile(path: string, fields: LockfileFields): Promise<void> {
  await mkdir(dirname(path), { recursive: true });
  const temporary = `${path}.${process.pid}.tmp`;
  // It holds the client's password: readable by its owner only.
  await writeFile(temporary, lockfileText(fields), { mode: 0o600 });
  await rename(temporary, path);
}

export async function removeLockfile(path: string): Promise<void> {
  await rm(path, { force: true });
}
