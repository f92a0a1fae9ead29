import { describe, expect, test } from 'vitest';
import { blockLabel, blockLabelLimit, itemSetTitle, makeItemSet } from '../../src/engine/item-set';
import { planBuild } from '../../src/engine/planner';
import type { Recommendation } from '../../src/engine/recommendations';
import { realChampion as champ, realItem as item, realStaticData } from '../fixtures/static-data';
import { deepFrozen } from './snapshot-builders';

const catalogue = realStaticData();
const lux = champ('Lux');

function rec(title: string, items: string[]): Recommendation {
  return { id: 'threat', severity: 2, title, items, reason: `${title}: a long reason the shop has no room for` };
}

describe('itemSetTitle', () => {
  test.each([
    ['no enemy known', [undefined, undefined], 'Rarezaru plan'],
    ['two known', [champ('Zed'), undefined, champ('Aatrox')], 'Rarezaru vs Zed, Aatrox'],
    ['three', [champ('Zed'), champ('Aatrox'), champ('Ahri')], 'Rarezaru vs Zed, Aatrox, Ahri'],
    ['five, named up to three', [champ('Zed'), champ('Aatrox'), champ('Ahri'), champ('Lux'), champ('Jinx')], 'Rarezaru vs Zed, Aatrox, Ahri, …'],
  ])('%s', (_, enemies, title) => {
    expect(itemSetTitle(enemies)).toBe(title);
  });
});

test('blockLabel keeps a short label and cuts a long one to what the shop shows', () => {
  expect(blockLabel('Anti-heal')).toBe('Anti-heal');
  const long = blockLabel('Penetration vs their frontline, twice over');
  expect(long.length).toBe(blockLabelLimit);
  expect(long.endsWith('…')).toBe(true);
});

describe('makeItemSet', () => {
  const recs = [rec('Anti-heal', ['Oblivion Orb', 'Morellonomicon']), rec('Survive Zed', ["Banshee's Veil", 'No Such Item']), rec('Nothing known', ['No Such Item'])];
  const plan = planBuild({ S: catalogue, me: lux, cls: 'mage', recs: deepFrozen(recs), owned: [] });
  const set = makeItemSet(deepFrozen({ catalogue, me: lux, enemies: [champ('Zed'), champ('Aatrox')], plan, recs }));

  test('is one set for the champion on Summoner\'s Rift, titled with the enemies', () => {
    expect(set.title).toBe('Rarezaru vs Zed, Aatrox');
    expect(set.associatedChampions).toEqual([Number(lux.key)]);
    expect(set.associatedMaps).toEqual([11]);
  });

  test('lists the plan in order, each counter under its title, then the first item\'s components', () => {
    const ids = (names: string[]): string[] => names.map((name) => String(item(name).id));
    expect(set.blocks.map((block) => block.type)).toEqual(['Six-item plan', 'Anti-heal', 'Survive Zed', `${plan.slots[0]?.item.name ?? ''} parts`].map(blockLabel));
    expect(set.blocks[0]?.items).toEqual(plan.slots.map((slot) => ({ id: String(slot.item.id), count: 1 })));
    expect(set.blocks[1]?.items.map((entry) => entry.id)).toEqual(ids(['Oblivion Orb', 'Morellonomicon']));
    // An item the catalogue does not know is left out, and a counter with none known adds no block.
    expect(set.blocks[2]?.items.map((entry) => entry.id)).toEqual(ids(["Banshee's Veil"]));
    const first = plan.slots[0]?.item;
    const parts = new Map<number, number>();
    for (const id of first?.from ?? []) parts.set(id, (parts.get(id) ?? 0) + 1);
    expect(set.blocks[3]?.items).toEqual([...parts].map(([id, count]) => ({ id: String(id), count })));
  });

  test('holds only what the host takes: string ids of digits and whole counts', () => {
    for (const block of set.blocks) {
      expect(block.items.length).toBeGreaterThan(0);
      for (const entry of block.items) {
        expect(entry.id).toMatch(/^\d+$/);
        expect(Number.isInteger(entry.count) && entry.count >= 1).toBe(true);
      }
    }
    expect(JSON.stringify(set).length).toBeLessThan(4096);
  });
});
