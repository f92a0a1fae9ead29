import { describe, expect, test } from 'vitest';
import { MetaStore } from '../../src/data/meta-store';
import { dedupeById, planBuild, type BuildPlan, type PlanInput, type PlanSlot } from '../../src/engine/planner';
import type { Recommendation } from '../../src/engine/recommendations';
import { realStaticData, realChampion as champ, realItem as item } from '../fixtures/static-data';
import { deepFrozen, itemsNamed } from './snapshot-builders';

const S = realStaticData();



const lux = champ('Lux');

function rec(
  id: Recommendation['id'],
  severity: Recommendation['severity'],
  title: string,
  items: string[],
  extra: Partial<Recommendation> = {},
): Recommendation {
  return { id, severity, title, items, reason: `${title} reason`, ...extra };
}

const boots = rec('boots', 1, 'Boots', ["Sorcerer's Shoes"]);
const mercs = rec('boots', 1, 'Boots', ["Mercury's Treads"]);
const antiheal = rec('antiheal', 3, 'Anti-heal', ['Oblivion Orb', 'Morellonomicon']);
const banshee = rec('threat', 2, 'Survive Zed', ["Banshee's Veil"]);

/** A plan for Lux the mage; the records it is given are frozen, so any write to them throws. */
function plan(fields: Partial<PlanInput> = {}): BuildPlan {
  return planBuild({
    S,
    me: lux,
    cls: 'mage',
    ...fields,
    recs: deepFrozen(fields.recs ?? []),
    owned: deepFrozen(fields.owned ?? []),
    prevSlots: fields.prevSlots && deepFrozen(fields.prevSlots),
  });
}

function owned(...names: string[]): PlanInput['owned'] {
  return itemsNamed(S, ...names);
}

/** "3 Morellonomicon counter next": number, item, role and status of each slot. */
function lines(slots: readonly PlanSlot[]): string[] {
  return slots.map((s) => `${s.order} ${s.item.name} ${s.role} ${s.status}`);
}

function metaWith(games: number, picks: ReadonlyArray<readonly [number, number]>): MetaStore {
  const meta = new MetaStore(S, () => Date.UTC(2024, 4, 20));
  const items = Object.fromEntries(picks.map(([id, p]) => [String(id), { p, w: 0 }]));
  expect(meta.load({ schema: 1, champions: { Lux: { games, wins: 0, items } } })).toBe(true);
  return meta;
}

describe('dedupeById', () => {
  test('keeps the first occurrence of each id, in order', () => {
    const [a, b, c] = [item('Void Staff'), item('Shadowflame'), item('Thornmail')];
    expect(dedupeById(deepFrozen([a, b, a, c, b]))).toEqual([a, b, c]);
    expect(dedupeById([])).toEqual([]);
  });
});

describe('planBuild: slots and buy order', () => {
  test.each<[string, Partial<PlanInput>, string[]]>([
    [
      'before the game: first core, boots, severe counters, the other core; the moderate counter gets no slot',
      { recs: [antiheal, banshee, boots] },
      [
        "1 Luden's Companion core next",
        "2 Sorcerer's Shoes boots planned",
        '3 Morellonomicon counter planned',
        '4 Shadowflame core planned',
        "5 Rabadon's Deathcap core planned",
        '6 Void Staff core planned',
      ],
    ],
    [
      'boots and six core candidates: boots and the first five core items',
      { recs: [banshee, boots] },
      [
        "1 Luden's Companion core next",
        "2 Sorcerer's Shoes boots planned",
        '3 Shadowflame core planned',
        "4 Rabadon's Deathcap core planned",
        '5 Void Staff core planned',
        "6 Zhonya's Hourglass core planned",
      ],
    ],
    [
      'owned boots and a completed item: severe counters next, no second pair of boots',
      { recs: [antiheal, mercs], owned: owned("Sorcerer's Shoes", 'Shadowflame') },
      [
        "1 Sorcerer's Shoes boots owned",
        '2 Shadowflame core owned',
        '3 Morellonomicon counter next',
        "4 Luden's Companion core planned",
        "5 Rabadon's Deathcap core planned",
        '6 Void Staff core planned',
      ],
    ],
    [
      'only boots owned: the first core item still comes first',
      { recs: [antiheal, boots], owned: owned("Sorcerer's Shoes") },
      [
        "1 Sorcerer's Shoes boots owned",
        "2 Luden's Companion core next",
        '3 Morellonomicon counter planned',
        '4 Shadowflame core planned',
        "5 Rabadon's Deathcap core planned",
        '6 Void Staff core planned',
      ],
    ],
    [
      'a completed item but no boots: boots first',
      { recs: [antiheal, boots], owned: owned('Void Staff') },
      [
        '1 Void Staff core owned',
        "2 Sorcerer's Shoes boots next",
        '3 Morellonomicon counter planned',
        "4 Luden's Companion core planned",
        '5 Shadowflame core planned',
        "6 Rabadon's Deathcap core planned",
      ],
    ],
    [
      'owned components, repeats and unknown ids take no slot; a counter item owned is a counter slot',
      {
        recs: [antiheal, boots],
        owned: [
          ...owned('Morellonomicon', 'Thornmail', 'Morellonomicon', 'Amplifying Tome', 'Oblivion Orb'),
          { itemID: 999999 },
        ],
      },
      [
        '1 Morellonomicon counter owned',
        '2 Thornmail owned owned',
        "3 Sorcerer's Shoes boots next",
        "4 Luden's Companion core planned",
        '5 Shadowflame core planned',
        "6 Rabadon's Deathcap core planned",
      ],
    ],
    [
      'six completed items owned: nothing left to buy',
      { recs: [antiheal, boots], owned: owned("Sorcerer's Shoes", "Zhonya's Hourglass", 'Void Staff', 'Shadowflame', "Banshee's Veil", 'Morellonomicon') },
      [
        "1 Sorcerer's Shoes boots owned",
        "2 Zhonya's Hourglass core owned",
        '3 Void Staff core owned',
        '4 Shadowflame core owned',
        "5 Banshee's Veil owned owned",
        '6 Morellonomicon counter owned',
      ],
    ],
  ])('%s', (_case, fields, expected) => {
    expect(lines(plan(fields).slots)).toEqual(expected);
  });

  test('each slot carries the reason it is in the plan; next and then follow the buy order', () => {
    const result = plan({ recs: [antiheal, boots], owned: owned('Thornmail') });
    expect(result.slots.map((s) => [s.item.name, s.reason])).toEqual([
      ['Thornmail', 'In your inventory'],
      ["Sorcerer's Shoes", 'Boots reason'],
      ['Morellonomicon', 'Anti-heal - Anti-heal reason'],
      ["Luden's Companion", 'Core mage item'],
      ['Shadowflame', 'Core mage item'],
      ["Rabadon's Deathcap", 'Core mage item'],
    ]);
    expect(result.next?.slot).toBe(result.slots[1]);
    expect(result.then).toEqual(result.slots.slice(2, 4));
    expect(result.source).toBe('curated');
    expect(result.changes).toEqual([]);
    expect(result.urgent).toBeUndefined();
  });

  test('with everything owned there is no next item and nothing after it', () => {
    const result = plan({
      owned: owned("Sorcerer's Shoes", "Zhonya's Hourglass", 'Void Staff', 'Shadowflame', "Banshee's Veil", 'Morellonomicon'),
    });
    expect(result.next).toBeUndefined();
    expect(result.then).toEqual([]);
  });

  test('the first record to want a completed item claims it; severity 1 and item-less records add nothing', () => {
    const result = plan({
      recs: [
        rec('threat', 3, 'Survive Zed', ['Morellonomicon']),
        antiheal,
        rec('pen', 3, 'They are stacking magic resist', ['Morellonomicon', 'Void Staff']),
        rec('qss', 3, 'Only components', ['Oblivion Orb', 'No Such Item']),
        rec('resists', 1, 'Mixed damage plan', ["Jak'Sho, The Protean"]),
        rec('antiheal', 1, 'Anti-heal covered', ['Thornmail']),
      ],
    });
    expect(result.slots.map((s) => [s.item.name, s.role, s.reason])).toEqual([
      ["Luden's Companion", 'core', 'Core mage item'],
      ['Morellonomicon', 'counter', 'Survive Zed - Survive Zed reason'],
      ['Shadowflame', 'core', 'Core mage item'],
      ["Rabadon's Deathcap", 'core', 'Core mage item'],
      ['Void Staff', 'core', 'Core mage item'],
      ["Zhonya's Hourglass", 'core', 'Core mage item'],
    ]);
  });
});

describe('planBuild: core items from the statistics', () => {
  const ids = (...names: string[]): number[] => names.map((n) => item(n).id);

  test('seven games leave the curated core', () => {
    const meta = metaWith(7, ids("Luden's Companion", 'Void Staff', 'Shadowflame').map((id) => [id, 5] as const));
    const result = plan({ meta });
    expect(result.source).toBe('curated');
    expect(result.slots.every((s) => s.reason === 'Core mage item')).toBe(true);
  });

  test('eight games and six usable items: the core is all statistics, halves rounded up', () => {
    const [first, ...rest] = ids("Luden's Companion", "Banshee's Veil", 'Void Staff', "Zhonya's Hourglass", 'Morellonomicon', 'Shadowflame');
    const meta = metaWith(8, [[first as number, 5], ...rest.map((id) => [id, 4] as const)]);
    const result = plan({ meta });
    expect(result.source).toBe('data');
    expect(result.slots.map((s) => [s.item.name, s.reason])).toEqual([
      ["Luden's Companion", 'Core - 63% of Diamond+ Lux games'],
      ["Banshee's Veil", 'Core - 50% of Diamond+ Lux games'],
      ['Void Staff', 'Core - 50% of Diamond+ Lux games'],
      ["Zhonya's Hourglass", 'Core - 50% of Diamond+ Lux games'],
      ['Morellonomicon', 'Core - 50% of Diamond+ Lux games'],
      ['Shadowflame', 'Core - 50% of Diamond+ Lux games'],
    ]);
  });

  test('three usable items (boots and unknown ids skipped): the class list fills in after them', () => {
    const meta = metaWith(8, [
      [item("Sorcerer's Shoes").id, 6],
      [999999, 6],
      ...ids("Banshee's Veil", "Zhonya's Hourglass", 'Morellonomicon').map((id) => [id, 4] as const),
    ]);
    const result = plan({ meta });
    expect(result.source).toBe('data');
    expect(result.slots.map((s) => [s.item.name, s.reason])).toEqual([
      ["Banshee's Veil", 'Core - 50% of Diamond+ Lux games'],
      ["Zhonya's Hourglass", 'Core - 50% of Diamond+ Lux games'],
      ['Morellonomicon', 'Core - 50% of Diamond+ Lux games'],
      ["Luden's Companion", 'Core mage item'],
      ['Shadowflame', 'Core mage item'],
      ["Rabadon's Deathcap", 'Core mage item'],
    ]);
  });
});

describe('planBuild: the threat item moves to its target slot', () => {
  const threatAt = (slot?: number): Recommendation =>
    rec('threat', 3, 'Survive Zed', ["Banshee's Veil"], slot === undefined ? {} : { slot });

  test.each<[string, number | undefined, PlanInput['owned'], string[]]>([
    [
      'no slot: nothing moves',
      undefined,
      [],
      ["Luden's Companion", "Sorcerer's Shoes", 'Morellonomicon', "Banshee's Veil", 'Shadowflame', "Rabadon's Deathcap"],
    ],
    [
      'slot 3, nothing owned: from fourth to third',
      3,
      [],
      ["Luden's Companion", "Sorcerer's Shoes", "Banshee's Veil", 'Morellonomicon', 'Shadowflame', "Rabadon's Deathcap"],
    ],
    [
      'slot 3, two completed items owned: first to buy',
      3,
      owned("Sorcerer's Shoes", "Zhonya's Hourglass"),
      ["Sorcerer's Shoes", "Zhonya's Hourglass", "Banshee's Veil", 'Morellonomicon', "Luden's Companion", 'Shadowflame'],
    ],
    [
      'slot 1, three completed items owned: held at the front',
      1,
      owned("Sorcerer's Shoes", "Zhonya's Hourglass", 'Void Staff'),
      ["Sorcerer's Shoes", "Zhonya's Hourglass", 'Void Staff', "Banshee's Veil", 'Morellonomicon', "Luden's Companion"],
    ],
    [
      'slot 9: held at the end',
      9,
      [],
      ["Luden's Companion", "Sorcerer's Shoes", 'Morellonomicon', 'Shadowflame', "Rabadon's Deathcap", "Banshee's Veil"],
    ],
  ])('%s', (_case, slot, ownedItems, expected) => {
    const result = plan({ recs: [antiheal, threatAt(slot), boots], owned: ownedItems });
    expect(result.slots.map((s) => s.item.name)).toEqual(expected);
    expect(result.slots.map((s) => s.order)).toEqual([1, 2, 3, 4, 5, 6]);
    const firstToBuy = result.slots.find((s) => s.status !== 'owned');
    expect(firstToBuy?.status).toBe('next');
    expect(result.next?.slot).toBe(firstToBuy);
  });
});

describe('planBuild: urgent component', () => {
  const winter = rec('threat', 3, 'Survive Brand', ['Oblivion Orb', "Winter's Approach"]);

  test.each<[string, Partial<PlanInput>, string | undefined]>([
    ['the first component of 600 gold or more', { componentNow: true }, "Giant's Belt"],
    ['the next one when the player holds it', { componentNow: true, owned: owned("Giant's Belt") }, 'Kindlegem'],
    ['none when the player holds both', { componentNow: true, owned: owned("Giant's Belt", 'Kindlegem') }, undefined],
    ['none when the item is owned completed', { componentNow: true, owned: owned("Winter's Approach") }, undefined],
    ['none unless the timing asks', { componentNow: false }, undefined],
    ['none before the game', {}, undefined],
  ])('%s', (_case, fields, expected) => {
    const result = plan({ recs: [winter, boots], ...fields });
    expect(result.urgent?.item.name).toBe(expected);
    if (expected) expect(result.urgent?.because).toBe('Survive Brand');
  });

  test('no threat record, or one without a completed item, asks for nothing', () => {
    expect(plan({ recs: [antiheal, boots], componentNow: true }).urgent).toBeUndefined();
    const componentsOnly = rec('threat', 3, 'Survive Zed', ['Oblivion Orb']);
    expect(plan({ recs: [componentsOnly], componentNow: true }).urgent).toBeUndefined();
  });
});

describe('planBuild: the next item', () => {
  // Owned boots and a completed item put the severe counter, Thornmail, first in the buy order.
  const thornmailFirst = (...components: string[]): BuildPlan =>
    plan({
      recs: [rec('antiheal', 3, 'Anti-heal', ['Thornmail']), boots],
      owned: owned("Sorcerer's Shoes", "Zhonya's Hourglass", ...components),
    });

  test.each<[string, string[], string[], string[], number]>([
    ['nothing held', [], [], ['Bramble Vest', "Giant's Belt"], 2700],
    ['one of two components', ['Bramble Vest'], ['Bramble Vest'], ["Giant's Belt"], 1900],
    ['a component of a component', ['Ruby Crystal'], ['Ruby Crystal'], ['Bramble Vest', "Giant's Belt"], 2300],
    ['a component held twice counts once', ['Cloth Armor', 'Cloth Armor'], ['Cloth Armor'], ['Bramble Vest', "Giant's Belt"], 2400],
    ['both components', ["Giant's Belt", 'Bramble Vest'], ["Giant's Belt", 'Bramble Vest'], [], 1000],
    ['an unrelated component', ['Long Sword'], [], ['Bramble Vest', "Giant's Belt"], 2700],
  ])('%s', (_case, components, have, missing, goldNeeded) => {
    const next = thornmailFirst(...components).next;
    expect(next?.slot.item.name).toBe('Thornmail');
    expect(next?.have.map((i) => i.name)).toEqual(have);
    expect(next?.missing.map((i) => i.name)).toEqual(missing);
    expect(next?.goldNeeded).toBe(goldNeeded);
  });

  test('a component listed twice in the recipe is missing twice', () => {
    const meta = metaWith(8, [[item("Rabadon's Deathcap").id, 5]]);
    const next = plan({ meta }).next;
    expect(next?.slot.item.name).toBe("Rabadon's Deathcap");
    expect(next?.missing.map((i) => i.name)).toEqual(['Needlessly Large Rod', 'Needlessly Large Rod']);
    expect(next?.goldNeeded).toBe(3600);
  });
});

describe('planBuild: changes against the previous plan', () => {
  const sixOwned = ["Sorcerer's Shoes", "Zhonya's Hourglass", 'Void Staff', 'Shadowflame', "Banshee's Veil", 'Morellonomicon'];
  const [a, b, c, d, e, f] = sixOwned.map((n) => item(n).id) as [number, number, number, number, number, number];
  const thornmail = item('Thornmail').id;
  const unknown = 999999;

  test.each<[string, number[] | undefined, Array<{ text: string; removed?: number; added?: number }>]>([
    ['no previous plan', undefined, []],
    ['the same slots', [a, b, c, d, e, f], []],
    [
      'an empty previous plan: every slot is new',
      [],
      sixOwned.map((name, i) => ({ text: `+ ${name}`, added: [a, b, c, d, e, f][i] as number })),
    ],
    [
      'replacements pair by position; a name the catalogue lacks is its id',
      [a, b, c, d, thornmail, unknown],
      [
        { text: "Thornmail -> Banshee's Veil", removed: thornmail, added: e },
        { text: '999999 -> Morellonomicon', removed: unknown, added: f },
      ],
    ],
    [
      'more additions than removals',
      [a, thornmail, b, c],
      [
        { text: 'Thornmail -> Shadowflame', removed: thornmail, added: d },
        { text: "+ Banshee's Veil", added: e },
        { text: '+ Morellonomicon', added: f },
      ],
    ],
    ['a removal alone', [a, b, c, d, e, f, thornmail], [{ text: '- Thornmail', removed: thornmail }]],
  ])('%s', (_case, prevSlots, changes) => {
    expect(plan({ owned: owned(...sixOwned), prevSlots }).changes).toStrictEqual(changes);
  });
});
