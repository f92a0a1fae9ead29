import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { get } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, test } from 'vitest';
import { startMirror } from './mirror.mjs';

interface Reply {
  status: number;
  type: string | undefined;
  cors: string | undefined;
  body: string;
}

/** A GET with the path sent exactly as written, so "../" reaches the server unresolved. */
function rawGet(base: string, path: string): Promise<Reply> {
  const { hostname, port } = new URL(base);
  return new Promise((resolve, reject) => {
    get({ hostname, port, path, agent: false }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (chunk: string) => (body += chunk));
      response.on('end', () =>
        resolve({
          status: response.statusCode ?? 0,
          type: response.headers['content-type'],
          cors: response.headers['access-control-allow-origin'],
          body,
        }),
      );
    }).on('error', reject);
  });
}

describe('the mirror on the bundled snapshot', () => {
  let mirror: { url: string; close(): Promise<void> };
  beforeAll(async () => {
    mirror = await startMirror({ dir: new URL('../ddragon/', import.meta.url).pathname });
  });
  afterAll(() => mirror.close());

  it('listens on loopback and serves the catalogues to pages of any origin', async () => {
    expect(mirror.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    const response = await fetch(`${mirror.url}/cdn/14.10.1/data/en_US/item.json`);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
    const body = (await response.json()) as { data: Record<string, { name: string }> };
    expect(body.data['3089']?.name).toBe("Rabadon's Deathcap");
  });

  test.each([
    // The snapshot's list starts with newer versions than it holds: only servable ones are listed.
    ['/api/versions.json', 'application/json', '["14.10.1"]'],
    ['/cdn/14.10.1/data/en_US/champion.json', 'application/json', '"Nunu & Willump"'],
    ['/cdn/14.10.1/img/champion/Nunu.png', 'image/svg+xml', '>NW</text>'],
    ['/cdn/14.10.1/img/champion/MonkeyKing.png', 'image/svg+xml', '>W</text>'],
    ['/cdn/14.10.1/img/item/3089.png', 'image/svg+xml', '>RD</text>'],
    ['/cdn/img/champion/splash/DrMundo_0.jpg', 'image/svg+xml', '>DM</text>'],
  ])('GET %s', async (path, type, fragment) => {
    const reply = await rawGet(mirror.url, path);
    expect(reply.status).toBe(200);
    expect(reply.type).toContain(type);
    expect(reply.cors).toBe('*');
    expect(reply.body).toContain(fragment);
  });

  test.each([
    '/',
    '/api/versions.json/',
    '/cdn/14.10.1/data/de_DE/champion.json',
    '/cdn/9.9.9/data/en_US/champion.json',
    '/cdn/14.10.1/img/champion/Nobody.png',
    '/cdn/14.10.1/img/item/1.png',
    '/cdn/img/champion/splash/Nunu_1.jpg',
    '/cdn/14.10.1/data/en_US/../../../versions.json',
    '/cdn/14.10.1/data/en_US/../../../../mirror/mirror.mjs',
    '/cdn/..%2F..%2Fmirror/data/en_US/item.json',
    '/cdn/14.10.1%2F..%2F..%2Fmirror/img/item/1.png',
    '/../../../../etc/passwd',
    '/cdn/14.10.1/img/champion/..%2F..%2F..%2Fversions.png',
  ])('answers 404 to %s', async (path) => {
    const reply = await rawGet(mirror.url, path);
    expect(reply.status).toBe(404);
    expect(reply.body).not.toContain('"data"');
  });
});

describe('the mirror on a snapshot that lists versions it lacks', () => {
  const dir = mkdtempSync(join(tmpdir(), 'rarezaru-mirror-'));
  let mirror: { url: string; close(): Promise<void> };
  beforeAll(async () => {
    writeFileSync(join(dir, 'versions.json'), JSON.stringify(['15.1.1', '14.2.1', '14.1.1']));
    for (const v of ['14.2.1', '14.1.1', '13.9.1']) {
      mkdirSync(join(dir, v));
      writeFileSync(join(dir, v, 'champion.json'), JSON.stringify({ data: { Zed: { id: 'Zed', key: '238', name: 'Zed' } } }));
      writeFileSync(join(dir, v, 'item.json'), JSON.stringify({ data: { '1001': {} } }));
    }
    mkdirSync(join(dir, '15.1.1'));
    mirror = await startMirror({ dir });
  });
  afterAll(async () => {
    await mirror.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('lists the listed versions it can serve first, then the other folders newest first', async () => {
    const reply = await rawGet(mirror.url, '/api/versions.json');
    expect(JSON.parse(reply.body)).toEqual(['14.2.1', '14.1.1', '13.9.1']);
  });

  it('names an item without a name by its id', async () => {
    const reply = await rawGet(mirror.url, '/cdn/14.1.1/img/item/1001.png');
    expect(reply.body).toContain('>1</text>');
  });
});
