import { describe, expect, it } from 'vitest';
import { findItem, isCompletedItem } from '../../src/data/catalogue';
import type { Champion } from '../../src/data/catalogue';
import {
  antiHealItems,
  championClass,
  championClasses,
  classCounterItems,
  classOverrides,
  coreItemsByClass,
  damageSplit,
  damageSplitOverrides,
  hardCcChampions,
  lifestealItems,
  majorHealers,
  minorHealers,
  shieldChampions,
  suppressors,
  sustainedMages,
  threatProfiles,
  threatResponseItems,
  type ChampionClass,
  type CounterKit,
  type DamageSplit,
} from '../../src/data/knowledge';
import { realStaticData, realChampion as champ } from '../fixtures/static-data';

const data = realStaticData();


// A real champion with some fields replaced, for cases the real catalogue does not hold.
function variant(name: string, changes: Partial<Champion>): Champion {
  return { ...champ(name), ...changes };
}

describe('championClass', () => {
  it.each<[string, Champion, ChampionClass]>([
    // overrides win over every tag
    ['Senna (override)', champ('Senna'), 'marksman'],
    ['Teemo, first tag Marksman', champ('Teemo'), 'mage'],
    ['Gragas, first tag Fighter', champ('Gragas'), 'tank'],
    ['Pyke, first tag Support', champ('Pyke'), 'assassin'],
    ['Nunu & Willump with any tags', variant('Nunu & Willump', { tags: ['Mage', 'Support'] }), 'tank'],
    // otherwise the first tag alone decides
    ['Jinx: Marksman', champ('Jinx'), 'marksman'],
    ['Azir: Mage then Marksman', champ('Azir'), 'mage'],
    ['Zed: Assassin', champ('Zed'), 'assassin'],
    ['Soraka: Support first, no override', champ('Soraka'), 'enchanter'],
    ['Darius: Fighter then Tank', champ('Darius'), 'fighter'],
    ['Sion: Tank then Fighter', champ('Sion'), 'tank'],
    ['no tags', variant('Jinx', { tags: [] }), 'fighter'],
    ['an unknown first tag', variant('Jinx', { tags: ['Juggernaut', 'Marksman'] }), 'fighter'],
    // names match exactly: a lower-case "senna" takes her tags, Marksman then Support
    ['"senna" in lower case', variant('Senna', { name: 'senna', tags: ['Support', 'Marksman'] }), 'enchanter'],
  ])('%s', (_label, champion, expected) => {
    expect(championClass(champion)).toBe(expected);
  });
});

describe('damageSplit', () => {
  const mundo = champ('Dr. Mundo');
  it.each<[string, Champion, DamageSplit]>([
    ['Senna (override, not the marksman default)', champ('Senna'), { phys: 0.8, magic: 0.2, tru: 0 }],
    ['Fiora (override with true damage)', champ('Fiora'), { phys: 0.6, magic: 0.05, tru: 0.35 }],
    ['Kennen (override despite a Marksman tag)', champ('Kennen'), { phys: 0.15, magic: 0.85, tru: 0 }],
    ['Dr. Mundo (override)', mundo, { phys: 0.6, magic: 0.4, tru: 0 }],
    ['Jinx: Marksman', champ('Jinx'), { phys: 0.85, magic: 0.15, tru: 0 }],
    ['Azir: Marksman as second tag', champ('Azir'), { phys: 0.85, magic: 0.15, tru: 0 }],
    ['Wukong: attack 8, magic 2', champ('Wukong'), { phys: 0.8, magic: 0.2, tru: 0 }],
    ['Zed: attack 9, magic 1', champ('Zed'), { phys: 0.9, magic: 0.1, tru: 0 }],
    [
      '"dr. mundo" in lower case: ratings 5 and 6',
      variant('Dr. Mundo', { name: 'dr. mundo' }),
      { phys: 5 / 11, magic: 6 / 11, tru: 0 },
    ],
    ['both ratings 0', variant('Zed', { info: { attack: 0, magic: 0 } }), { phys: 0, magic: 0, tru: 0 }],
  ])('%s', (_label, champion, expected) => {
    const split = damageSplit(champion);
    expect(split.phys).toBeCloseTo(expected.phys, 12);
    expect(split.magic).toBeCloseTo(expected.magic, 12);
    expect(split.tru).toBeCloseTo(expected.tru, 12);
  });
});

describe('the tables', () => {
  it('every damage split override sums to 1', () => {
    for (const [name, split] of damageSplitOverrides) {
      expect(split.phys + split.magic + split.tru, name).toBeCloseTo(1, 12);
    }
  });

  it.each<[string, readonly string[], number]>([
    ['majorHealers', majorHealers, 7],
    ['minorHealers', minorHealers, 20],
    ['shieldChampions', shieldChampions, 17],
    ['suppressors', suppressors, 3],
    ['hardCcChampions', hardCcChampions, 34],
    ['sustainedMages', sustainedMages, 23],
    ['antiHealItems', antiHealItems, 8],
    ['lifestealItems', lifestealItems, 10],
    ['classOverrides', [...classOverrides.keys()], 10],
    ['damageSplitOverrides', [...damageSplitOverrides.keys()], 68],
  ])('%s holds %i distinct entries', (label, names, count) => {
    expect(new Set(names).size, label).toBe(count);
    expect(names).toHaveLength(count);
  });

  it('each class has a six-item core build', () => {
    for (const cls of championClasses) expect(coreItemsByClass[cls], cls).toHaveLength(6);
  });
});

// Names that the 14.10.1 catalogue does not hold as written. The tables keep the names as the
// game spells them in other versions; the rules then fall back as for any unknown name (a
// champion name that no champion has never matches; an item name that does not resolve is
// skipped by the planner and shown as plain text).
const championsNotIn14101 = new Map([
  ['Aurora', 'released after 14.10'],
  ['Rhaast', "a form of Kayn, not a champion of its own"],
]);
const itemsNotFoundIn14101 = new Map([
  ['Chemtech Putrifier', 'in the catalogue, but no longer purchasable on map 11'],
  ['Silvermere Dawn', 'in the catalogue, but not purchasable on map 11'],
  ['Gluttonous Greaves', 'not in the 14.10.1 catalogue at all'],
]);
// Found by the normalising lookup, but the display name is spelled differently, so an exact
// comparison with held items' display names misses it.
const itemsSpelledDifferentlyIn14101 = new Map([
  ['Blade of the Ruined King', 'Blade of The Ruined King'],
]);

/** A list of item names with where it stands in the tables. */
type Labelled = [string, readonly string[]];

function kitLists(kit: CounterKit): Labelled[] {
  const { bootsVsAA, bootsVsMagicCC, bootsDefault, ...lists } = kit;
  return [
    ...Object.entries(lists),
    ['bootsVsAA', [bootsVsAA]],
    ['bootsVsMagicCC', [bootsVsMagicCC]],
    ['bootsDefault', [bootsDefault]],
  ];
}

const championNames = new Set([
  ...majorHealers,
  ...minorHealers,
  ...shieldChampions,
  ...suppressors,
  ...hardCcChampions,
  ...sustainedMages,
  ...classOverrides.keys(),
  ...damageSplitOverrides.keys(),
]);

const itemLists: Labelled[] = [
  ['antiHealItems', antiHealItems],
  ['lifestealItems', lifestealItems],
  ...championClasses.flatMap((cls) =>
    kitLists(classCounterItems[cls]).map(([field, list]): Labelled => [`classCounterItems.${cls}.${field}`, list]),
  ),
  ...threatProfiles.flatMap((profile) =>
    championClasses.map((cls): Labelled => [`threatResponseItems.${profile}.${cls}`, threatResponseItems[profile][cls]]),
  ),
  ...championClasses.map((cls): Labelled => [`coreItemsByClass.${cls}`, coreItemsByClass[cls]]),
];
const itemNames = new Set(itemLists.flatMap(([, list]) => list));

describe('the tables against the real 14.10.1 catalogue', () => {
  it('names every champion exactly as the catalogue does, but for the known absentees', () => {
    const displayNames = new Set([...data.champByKey.values()].map((c) => c.name));
    const missing = [...championNames].filter((name) => !displayNames.has(name));
    expect(missing.sort()).toEqual([...championsNotIn14101.keys()].sort());
  });

  it('resolves every item name through the catalogue lookup, but for the known absentees', () => {
    const unresolved = [...itemNames].filter((name) => findItem(data, name) === undefined);
    expect(unresolved.sort()).toEqual([...itemsNotFoundIn14101.keys()].sort());
  });

  it('spells the resolved items as the catalogue does, but for the known difference in case', () => {
    const differing = [...itemNames].flatMap((name) => {
      const item = findItem(data, name);
      return item !== undefined && item.name !== name ? [[name, item.name]] : [];
    });
    expect(differing).toEqual([...itemsSpelledDifferentlyIn14101]);
  });

  it('offers a completed item in every list the planner draws from, but two known lists', () => {
    // The planner only places completed items, so a list of components alone is never planned.
    // Quicksilver Sash builds into Mercurial Scimitar, and Oblivion Orb is a component.
    const planned = itemLists.filter(
      ([label, list]) => list.length > 0 && !label.startsWith('antiHeal') && !label.startsWith('lifesteal'),
    );
    const withoutCompleted = planned
      .filter(([, list]) => !list.some((name) => {
        const item = findItem(data, name);
        return item !== undefined && isCompletedItem(item);
      }))
      .map(([label, list]) => `${label}: ${list.join(', ')}`);
    expect(withoutCompleted).toEqual([
      'classCounterItems.mage.qss: Quicksilver Sash',
      'classCounterItems.enchanter.antiheal: Oblivion Orb, Chemtech Putrifier',
    ]);
  });
});
