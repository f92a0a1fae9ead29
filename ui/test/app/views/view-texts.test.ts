import { describe, expect, test } from 'vitest';
import { statsFreshness } from '../../../src/app/views/stats-freshness';
import { statsTagText } from '../../../src/app/views/stats-tag';
import { timingText } from '../../../src/app/views/threat-panel';
import { MetaStore } from '../../../src/data/meta-store';
import { luxStatsFile } from '../../fixtures/meta-files';
import { realChampion, realItem, realStaticData } from '../../fixtures/static-data';

const S = realStaticData();
const now = Date.UTC(2024, 4, 20, 12);
const hours = 3_600_000;

function storeOf(file: unknown): MetaStore {
  const store = new MetaStore(S, () => now);
  store.load(file);
  return store;
}

describe('statistics freshness', () => {
  const file = (fields: Record<string, unknown>) => storeOf({ schema: 1, champions: {}, version: S.version, ...fields });
  test.each([
    { name: 'no store', store: undefined, text: '' },
    { name: 'a store with nothing loaded', store: new MetaStore(S, () => now), text: '' },
    { name: 'no generation time', store: file({ games: 12345 }), text: 'D+ data: 12,345 games' },
    { name: 'an unreadable generation time', store: file({ games: 3, generatedAt: 'yesterday' }), text: 'D+ data: 3 games' },
    { name: '36 hours old', store: file({ games: 12345, generatedAt: new Date(now - 36 * hours).toISOString() }), text: 'D+ data: 12,345 games - 1d old' },
    { name: 'just under a day old', store: file({ games: 1, generatedAt: new Date(now - 23 * hours).toISOString() }), text: 'D+ data: 1 games - today' },
    { name: 'in the future', store: file({ games: 1, generatedAt: new Date(now + 48 * hours).toISOString() }), text: 'D+ data: 1 games - today' },
    { name: 'stale by age', store: file({ games: 1000, generatedAt: new Date(now - 15 * 24 * hours).toISOString() }), text: 'D+ data: 1,000 games - 15d old (stale)' },
    { name: 'stale by version, with no age', store: file({ games: 1, version: '13.1.1' }), text: 'D+ data: 1 games (stale)' },
  ])('$name', ({ store, text }) => {
    expect(statsFreshness(store, now, 'en-US')).toBe(text);
  });

  test('the game count takes the digit grouping of the locale', () => {
    const store = file({ games: 12345 });
    expect(statsFreshness(store, now, 'de-DE')).toBe('D+ data: 12.345 games');
    expect(statsFreshness(store, now, 'en-US')).toBe('D+ data: 12,345 games');
  });
});

describe('statistics tag', () => {
  const store = storeOf(luxStatsFile());
  const lux = realChampion('Lux');
  // Zhonya's: 16 of 22 games vs assassins, 10 of 15 behind, 4 of 40 after dying twice to AD; none vs tanks.
  const zhonyas = realItem("Zhonya's Hourglass");
  test.each([
    { name: 'no champion', me: undefined, meta: store, buckets: ['adburst'], behind: true, text: undefined },
    { name: 'no store', me: lux, meta: undefined, buckets: ['adburst'], behind: true, text: undefined },
    { name: 'behind: the "behind" bucket first', me: lux, meta: store, buckets: ['adburst'], behind: true, text: '67% D+ behind' },
    { name: 'not behind: the first bucket with a rate', me: lux, meta: store, buckets: ['tanks', 'adburst', 'diedToAD2'], behind: false, text: '73% D+ vs assassins' },
    { name: 'a bucket without a label shows its name', me: lux, meta: store, buckets: ['diedToAD2'], behind: false, text: '10% D+ diedToAD2' },
    { name: 'no bucket rate: the pick rate', me: lux, meta: store, buckets: ['tanks'], behind: false, text: expect.stringMatching(/^\d+% D\+$/) },
  ])('$name', ({ me, meta, buckets, behind, text }) => {
    expect(statsTagText(meta, me, zhonyas, buckets, behind)).toEqual(text);
  });

  test('behind without a "behind" rate falls back to the buckets, then to nothing for an unknown item', () => {
    const voidStaff = realItem('Void Staff');
    expect(statsTagText(store, lux, voidStaff, ['tanks'], true)).toBe('72% D+ vs tanks');
    expect(statsTagText(store, lux, realItem('Plated Steelcaps'), ['tanks'], true)).toBeUndefined();
  });
});

describe('response timing line', () => {
  test.each([
    { timing: { slot: 3, componentNow: false, earlier: [], later: [] }, text: 'Response at slot 3' },
    { timing: { slot: 2, componentNow: true, earlier: [], later: [] }, text: 'Response at slot 2 - component now' },
    { timing: { slot: 4, componentNow: false, earlier: ['a'], later: ['b', 'c'] }, text: 'Response at slot 4 (a, b, c)' },
    { timing: { slot: 1, componentNow: true, earlier: [], later: ['ahead'] }, text: 'Response at slot 1 - component now (ahead)' },
  ])('$text', ({ timing, text }) => {
    expect(timingText(timing)).toBe(text);
  });
});
