import type { Server } from 'node:http';

export function createMirror(dir: string): Server;
export function startMirror(options: { dir: string; port?: number }): Promise<{ url: string; close(): Promise<void> }>;
