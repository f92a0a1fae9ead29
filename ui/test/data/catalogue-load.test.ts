import { describe, expect, it, test } from 'vitest';
import { buildStaticData, loadNewestCached, loadStaticData } from '../../src/data/catalogue';
import { readMembers } from '../../src/data/catalogue-build';
import type { FetchLike, StorageLike } from '../../src/data/catalogue';
import { realRawCatalogue, snapshotText } from '../fixtures/static-data';

const base = 'https://dd.test';
const championText = snapshotText('14.10.1/champion.json');
const itemText = snapshotText('14.10.1/item.json');

type Answer = { status: number; body: string } | 'network-error';

/** A fake network serving the snapshot's catalogues under any version; `answers` override paths. */
function fakeNetwork(versions: unknown, answers: Record<string, Answer> = {}) {
  const requested: string[] = [];
  const fetch: FetchLike = async (url) => {
    requested.push(url);
    const path = url.startsWith(base) ? url.slice(base.length) : url;
    const answer: Answer =
      answers[path] ??
      (path === '/api/versions.json'
        ? { status: 200, body: JSON.stringify(versions) }
        : /^\/cdn\/[\d.]+\/data\/en_US\/champion\.json$/.test(path)
          ? { status: 200, body: championText }
          : /^\/cdn\/[\d.]+\/data\/en_US\/item\.json$/.test(path)
            ? { status: 200, body: itemText }
            : { status: 404, body: 'not found' });
    if (answer === 'network-error') throw new TypeError('Failed to fetch');
    const { status, body } = answer;
    return { ok: status >= 200 && status < 300, status, text: async () => body };
  };
  const paths = () => requested.map((url) => url.slice(base.length));
  return { fetch, paths };
}

/** A fake local storage; either method can be made to throw. */
function fakeStorage(entries: Record<string, string> = {}, failing: { get?: boolean; set?: boolean } = {}) {
  const map = new Map(Object.entries(entries));
  const storage: StorageLike = {
    getItem: (key) => {
      if (failing.get) throw new Error('SecurityError');
      return map.get(key) ?? null;
    },
    setItem: (key, value) => {
      if (failing.set) throw new Error('QuotaExceededError');
      map.set(key, value);
    },
    get length() {
      if (failing.get) throw new Error('SecurityError');
      return map.size;
    },
    removeItem: (key) => {
      map.delete(key);
    },
    key: (index) => [...map.keys()][index] ?? null,
  };
  return { storage, map };
}

const versionsNow = ['14.10.1', '14.9.1'];
const catalogueRequests = ['/cdn/14.10.1/data/en_US/champion.json', '/cdn/14.10.1/data/en_US/item.json'];

describe('loading and caching', () => {
  it('downloads both catalogues on a first start and caches the members of their data that the builder reads', async () => {
    const net = fakeNetwork(versionsNow);
    const { storage, map } = fakeStorage();
    const data = await loadStaticData({ fetch: net.fetch, storage, baseUrl: base });

    expect(data.version).toBe('14.10.1');
    expect(data.champByKey.get('20')?.name).toBe('Nunu & Willump');
    expect(data.itemById.size).toBe(572);
    expect(net.paths()[0]).toBe('/api/versions.json');
    expect(net.paths().slice(1).sort()).toEqual(catalogueRequests);
    expect([...map.keys()]).toEqual(['rs-static-14.10.1']);
    expect(JSON.parse(map.get('rs-static-14.10.1') ?? '')).toEqual(readMembers(realRawCatalogue()));
  });

  it('caches what builds the same records as the download, in under two thirds of its text', () => {
    const raw = realRawCatalogue();
    const kept = readMembers(raw);
    expect(buildStaticData('14.10.1', kept)).toEqual(buildStaticData('14.10.1', raw));
    expect(JSON.stringify(kept).length).toBeLessThan(JSON.stringify(raw).length * 0.65);
    // The final-form rule reads requiredAlly on the items an item builds into; the snapshot has items
    // that build only into an ally's upgrade, so the equality above covers that member too.
    const allyOnly = Object.entries(raw.items).filter(([, item]) => {
      const into = (item as { into?: string[] }).into ?? [];
      return into.length > 0 && into.every((id) => typeof (raw.items[id] as { requiredAlly?: unknown } | undefined)?.requiredAlly === 'string');
    });
    expect(allyOnly.length).toBeGreaterThan(0);
  });

  it('sends only the version request on a second start with the same version', async () => {
    const { storage } = fakeStorage();
    const first = await loadStaticData({ fetch: fakeNetwork(versionsNow).fetch, storage, baseUrl: base });
    const net = fakeNetwork(versionsNow);
    const second = await loadStaticData({ fetch: net.fetch, storage, baseUrl: base });

    expect(net.paths()).toEqual(['/api/versions.json']);
    expect(second.itemById).toEqual(first.itemById);
    expect(second.champByName).toEqual(first.champByName);
  });

  it('downloads again after a version change and keeps only the new entry of the versions it knows', async () => {
    const { storage, map } = fakeStorage({ 'rs-static-14.9.1': '{}', 'rs-static-15.1.1': '{}', 'other-key': 'kept' });
    await loadStaticData({ fetch: fakeNetwork(versionsNow).fetch, storage, baseUrl: base });
    expect(map.has('rs-static-14.10.1')).toBe(true);
    const net = fakeNetwork(['14.11.1', ...versionsNow]);
    const data = await loadStaticData({ fetch: net.fetch, storage, baseUrl: base });

    expect(data.version).toBe('14.11.1');
    expect(net.paths().slice(1).sort()).toEqual(['/cdn/14.11.1/data/en_US/champion.json', '/cdn/14.11.1/data/en_US/item.json']);
    // Older versions' entries go; a newer one (a version list that went back) and other keys stay.
    expect([...map.keys()].sort()).toEqual(['other-key', 'rs-static-14.11.1', 'rs-static-15.1.1']);
  });

  test.each([
    ['not JSON', '{"champs": {'],
    ['empty', ''],
    ['JSON but not an object', '[1, 2]'],
    ['without items', JSON.stringify({ champs: {} })],
    ['with an items list', JSON.stringify({ champs: {}, items: [] })],
    ['with a champion that cannot be built', JSON.stringify({ champs: { A: { id: 'A' } }, items: {} })],
  ])('replaces a cache entry that is %s with a fresh download', async (_case, entry) => {
    const net = fakeNetwork(versionsNow);
    const { storage, map } = fakeStorage({ 'rs-static-14.10.1': entry });
    const data = await loadStaticData({ fetch: net.fetch, storage, baseUrl: base });

    expect(data.champByKey.size).toBe(167);
    expect(net.paths()).toHaveLength(3);
    expect(JSON.parse(map.get('rs-static-14.10.1') ?? '')).toEqual(readMembers(realRawCatalogue()));
  });

  test.each([
    ['refuses writes', { set: true }],
    ['cannot be read at all', { get: true, set: true }],
  ])('loads when the storage %s', async (_case, failing) => {
    const { storage } = fakeStorage({}, failing);
    const data = await loadStaticData({ fetch: fakeNetwork(versionsNow).fetch, storage, baseUrl: base });
    expect(data.champByKey.size).toBe(167);
  });

  it('loads without any storage', async () => {
    const data = await loadStaticData({ fetch: fakeNetwork(versionsNow).fetch, storage: null, baseUrl: base });
    expect(data.itemById.size).toBe(572);
  });

  it('sends both catalogue requests before either answers', async () => {
    // The champion answer waits until the item request has been sent; a load that requested
    // them one after the other would never finish.
    let itemRequested!: () => void;
    const itemSent = new Promise<void>((resolve) => {
      itemRequested = resolve;
    });
    const inner = fakeNetwork(versionsNow).fetch;
    const fetch: FetchLike = async (url) => {
      if (url.endsWith('/item.json')) itemRequested();
      if (url.endsWith('/champion.json')) await itemSent;
      return inner(url);
    };
    const data = await loadStaticData({ fetch, storage: null, baseUrl: base });
    expect(data.version).toBe('14.10.1');
  });
});

describe('failures of the load', () => {
  const ok = (body: unknown): Answer => ({ status: 200, body: typeof body === 'string' ? body : JSON.stringify(body) });
  const champs = '/cdn/14.10.1/data/en_US/champion.json';
  const items = '/cdn/14.10.1/data/en_US/item.json';

  test.each<[string, unknown, Record<string, Answer>]>([
    ['the version request fails', versionsNow, { '/api/versions.json': 'network-error' }],
    ['the version request answers 503', versionsNow, { '/api/versions.json': { status: 503, body: '[]' } }],
    ['the version list is not JSON', versionsNow, { '/api/versions.json': ok('<html>') }],
    ['the version list is empty', [], {}],
    ['the version list is not a list', { latest: '14.10.1' }, {}],
    ['the first version is not text', [1410, '14.9.1'], {}],
    ['the first version is not a version', ['../../x', '14.9.1'], {}],
    ['the champion request fails', versionsNow, { [champs]: 'network-error' }],
    ['the item request fails', versionsNow, { [items]: 'network-error' }],
    ['the item request answers 404', versionsNow, { [items]: { status: 404, body: '{"data": {}}' } }],
    ['the champion catalogue is not JSON', versionsNow, { [champs]: ok('{"data":') }],
    ['the item catalogue is not JSON', versionsNow, { [items]: ok('') }],
    ['the champion catalogue has no data', versionsNow, { [champs]: ok({ type: 'champion' }) }],
    ['the item data is a list', versionsNow, { [items]: ok({ data: [] }) }],
    ['the champion data is null', versionsNow, { [champs]: ok({ data: null }) }],
    ['the catalogue is not an object', versionsNow, { [items]: ok([{ data: {} }]) }],
    ['a champion has no name', versionsNow, { [champs]: ok({ data: { A: { id: 'A', key: '1' } } }) }],
    ['a champion has no id', versionsNow, { [champs]: ok({ data: { A: { key: '1', name: 'A' } } }) }],
  ])('fails whole, caching nothing, when %s', async (_case, versions, answers) => {
    const { storage, map } = fakeStorage();
    await expect(loadStaticData({ fetch: fakeNetwork(versions, answers).fetch, storage, baseUrl: base })).rejects.toThrow();
    expect(map.size).toBe(0);
  });

  it('fails without a network even when the cache holds the data', async () => {
    const { storage } = fakeStorage();
    await loadStaticData({ fetch: fakeNetwork(versionsNow).fetch, storage, baseUrl: base });
    const offline = fakeNetwork(versionsNow, { '/api/versions.json': 'network-error' });
    await expect(loadStaticData({ fetch: offline.fetch, storage, baseUrl: base })).rejects.toThrow();
  });
});

describe('the newest kept catalogue, for a start without the service', () => {
  const realEntry = JSON.stringify(realRawCatalogue());
  const unbuildable = JSON.stringify({ champs: { A: { id: 'A' } }, items: {} });

  test.each([
    { name: 'the highest version by its numbers, not its text', entries: { 'rs-static-14.9.1': realEntry, 'rs-static-14.10.1': realEntry }, version: '14.10.1' },
    { name: 'an older one where the newest no longer builds', entries: { 'rs-static-14.11.1': unbuildable, 'rs-static-14.2.1': realEntry }, version: '14.2.1' },
    { name: 'an older one where the newest does not parse', entries: { 'rs-static-15.1.1': '{"champs"', 'rs-static-14.10.1': realEntry }, version: '14.10.1' },
    { name: 'none among entries that are not catalogues', entries: { 'rs-static-x': realEntry, 'other-14.10.1': realEntry, 'rs-static-14.10.1': '' }, version: undefined },
    { name: 'none in empty storage', entries: {}, version: undefined },
  ])('$name', ({ entries, version }) => {
    const { storage } = fakeStorage(entries);
    const data = loadNewestCached({ storage });
    expect(data?.version).toBe(version);
    if (data !== undefined) expect(data.champByKey.get('20')?.name).toBe('Nunu & Willump');
  });

  it('is none where storage cannot be read or is absent', () => {
    expect(loadNewestCached({ storage: fakeStorage({ 'rs-static-14.10.1': realEntry }, { get: true }).storage })).toBeUndefined();
    expect(loadNewestCached({ storage: null })).toBeUndefined();
  });

  it('asks past the page\'s caches for the version list when told to load again', async () => {
    const modes: Array<string | undefined> = [];
    const inner = fakeNetwork(versionsNow).fetch;
    const fetch: FetchLike = async (url, init) => {
      modes.push(init?.cache);
      return inner(url);
    };
    await loadStaticData({ fetch, storage: null, baseUrl: base, again: true });
    await loadStaticData({ fetch, storage: null, baseUrl: base });
    expect(modes).toEqual(['no-store', undefined, undefined, undefined, undefined, undefined]);
  });

  it('finds what a start with the service kept, once the version list fails', async () => {
    const { storage } = fakeStorage();
    await loadStaticData({ fetch: fakeNetwork(versionsNow).fetch, storage, baseUrl: base });
    const offline = fakeNetwork(versionsNow, { '/api/versions.json': 'network-error' });
    await expect(loadStaticData({ fetch: offline.fetch, storage, baseUrl: base })).rejects.toThrow();
    expect(loadNewestCached({ storage })?.version).toBe('14.10.1');
  });
});
