// The statistics file that the producer (statistics/) makes from the real match records loads in
// the store and answers as its counts say. same_bytes.sh keeps the file equal to what the producer
// makes today.
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { MetaStore } from '../../src/data/meta-store';
import { realStaticData } from '../fixtures/static-data';

const producedFile = new URL('../../../statistics/tests/fixtures/produced/meta.json', import.meta.url);
/** A day after the file was made. */
const clock = (): number => Date.UTC(2024, 4, 21, 0, 0, 0);

describe('a produced statistics file', () => {
  const content: unknown = JSON.parse(readFileSync(producedFile, 'utf8'));
  const store = new MetaStore(realStaticData(), clock);

  test('is accepted, with its game count, patch and age', () => {
    expect(store.load(content)).toBe(true);
    expect(store.info).toEqual({
      loaded: true,
      source: 'file',
      games: 1,
      version: '13.20',
      generatedAt: '2024-05-20T00:00:00Z',
      // Sampled on 13.20, read against the 14.10.1 catalogue.
      stale: true,
    });
  });

  test('answers from the counts of the game', () => {
    store.load(content);
    // Kennen died twice to magic damage by minute 14 and bought one more completed item.
    expect(store.bucketGames('Kennen', 'diedToAP2')).toBe(1);
    expect(store.bucketGames('Garen', 'diedToAD2')).toBe(1);
    // One game is below every rate's threshold: the views show nothing rather than 100 %.
    expect(store.champStats('Kennen')).toBeUndefined();
    expect(store.bucketTop('Kennen', 'diedToAP2')).toEqual([]);
    const entry = store.agg['Ashe'];
    expect(entry?.games).toBe(1);
    expect(entry?.wins).toBe(1);
  });
});
