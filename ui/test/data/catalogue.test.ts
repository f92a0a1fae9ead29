import { describe, expect, it, test } from 'vitest';
import { dataDragonBaseUrl } from '../../src/build-constants';
import {
  buildStaticData,
  championIconUrl,
  championSplashUrl,
  findChampion,
  findItem,
  isCompleteBoots,
  isCompletedItem,
  isFinalForm,
  itemIconUrl,
  normalizeName,
  statsAtLevel,
} from '../../src/data/catalogue';
import type { Champion, Item } from '../../src/data/catalogue';
import { realStaticData } from '../fixtures/static-data';

const data = realStaticData();

function item(id: number): Item {
  const found = data.itemById.get(id);
  if (found === undefined) throw new Error(`no item ${id} in the snapshot`);
  return found;
}

function champion(nameOrId: string): Champion {
  const found = findChampion(data, nameOrId);
  if (found === undefined) throw new Error(`no champion ${nameOrId} in the snapshot`);
  return found;
}

describe('normalizeName', () => {
  test.each([
    ["Kai'Sa", 'kaisa'],
    ['Dr. Mundo', 'drmundo'],
    ['Nunu & Willump', 'nunuwillump'],
    ['Jak\u2019Sho, The Protean', 'jakshotheprotean'],
    ['Guinsoo\u2019s Rageblade 2', 'guinsoosrageblade2'],
    ['Señor Ümlaut', 'seormlaut'],
    ['', ''],
  ])('%j gives %j', (text, expected) => {
    expect(normalizeName(text)).toBe(expected);
  });
});

describe('champion lookups on the real catalogue', () => {
  const nunu = data.champByKey.get('20');

  test.each(['Nunu & Willump', 'NUNU & WILLUMP', 'nunu & willump', 'nUnU & wIlLuMp', 'NunuWillump', 'nunu willump', 'Nunu', 'nunu'])(
    '%j finds Nunu & Willump',
    (text) => {
      expect(nunu?.name).toBe('Nunu & Willump');
      expect(findChampion(data, text)).toBe(nunu);
    },
  );

  test.each([
    ['Wukong', 'MonkeyKing', '62'],
    ['monkeyking', 'MonkeyKing', '62'],
    ['dr. mundo', 'DrMundo', '36'],
    ['KAISA', 'Kaisa', '145'],
  ])('%j finds id %s with key %s', (text, id, key) => {
    const found = findChampion(data, text);
    expect(found?.id).toBe(id);
    expect(data.champByKey.get(key)).toBe(found);
  });

  test.each(['', "'&. ", 'Nobody', '20'])('%j finds nothing', (text) => {
    expect(findChampion(data, text)).toBeUndefined();
  });

  it('keeps every champion under its key with the catalogue values', () => {
    expect(data.champByKey.size).toBe(167);
    expect(champion('Nunu')).toEqual({
      id: 'Nunu',
      key: '20',
      name: 'Nunu & Willump',
      tags: ['Tank', 'Fighter'],
      info: { attack: 4, magic: 7 },
      base: {
        hp: 610,
        hpperlevel: 90,
        armor: 29,
        armorperlevel: 4.2,
        spellblock: 32,
        spellblockperlevel: 2.05,
        attackdamage: 61,
        attackdamageperlevel: 3,
      },
    });
  });
});

describe('item lookups on the real catalogue', () => {
  test.each([
    // Two purchasable map-11 items share this name: the lower id holds it.
    ["Kalista's Black Spear", 3599],
    // The other-mode copies (223089, 223033) are not on map 11.
    ["rabadon's deathcap", 3089],
    ['Mortal Reminder', 3033],
    // 2056 carries the same name but is neither purchasable nor on map 11.
    ['Stealth Ward', 3340],
    ['boots', 1001],
  ])('%j finds item %i', (name, id) => {
    expect(findItem(data, name)?.id).toBe(id);
  });

  test.each([3600, 223089, 223033, 2056])('item %i stays reachable by id only', (id) => {
    const byId = item(id);
    expect(findItem(data, byId.name)).not.toBe(byId);
  });

  it('keeps every item by id, whatever its map or purchasability', () => {
    expect(data.itemById.size).toBe(572);
    expect(item(2056).finalForm).toBe(false);
    expect(item(223033).finalForm).toBe(false);
  });

  test.each(['', 'Excalibur'])('%j finds nothing', (name) => {
    expect(findItem(data, name)).toBeUndefined();
  });
});

describe('final-form and boots rules on real items', () => {
  test.each([
    // id, name, finalForm, completeBoots, completed
    [3044, 'Phage', false, false, false], // 1100 gold, builds into more
    [3033, 'Mortal Reminder', true, false, true],
    // These build only into upgrades an allied Ornn grants, which nobody buys.
    [3031, 'Infinity Edge', true, false, true],
    [3089, "Rabadon's Deathcap", true, false, true],
    [7003, "Rabadon's Deathcrown", true, false, true],
    [223033, 'Mortal Reminder', false, false, false], // not on map 11
    [6029, 'Ironspike Whip', false, false, false], // 1100 gold, not purchasable
    [3020, "Sorcerer's Shoes", true, true, true], // exactly 1100, builds into nothing
    [3006, "Berserker's Greaves", false, true, true], // boots that build into further boots
    [3009, 'Boots of Swiftness', false, true, true], // complete boots under 1100
    [3010, 'Symbiotic Soles', false, true, true],
    [3047, 'Plated Steelcaps', false, true, true],
    [1001, 'Boots', false, false, false], // basic boots
    [2422, 'Slightly Magical Footwear', false, false, false],
  ])('%i %s: final %s, complete boots %s, completed %s', (id, name, finalForm, completeBoots, completed) => {
    const record = item(id);
    expect(record.name).toBe(name);
    expect(record.finalForm).toBe(finalForm);
    expect(isCompleteBoots(record)).toBe(completeBoots);
    expect(isCompletedItem(record)).toBe(completed);
  });

  test.each([
    [{}, false],
    [{ gold: { total: 1099 } }, false],
    [{ gold: { total: 1100 } }, true],
    [{ gold: { total: 1100 }, into: [] }, true],
    [{ gold: { total: 3000 }, into: ['3172'] }, false],
    [{ gold: { total: 3000, purchasable: false } }, false],
    [{ gold: { total: 3000, purchasable: true } }, true],
    [{ gold: { total: 3000 }, maps: { '11': false } }, false],
    [{ gold: { total: 3000 }, maps: { '12': true } }, true],
    [{ gold: { total: '3000' } }, false],
    [null, false],
  ])('the rule on %j gives %s', (raw, expected) => {
    expect(isFinalForm(raw)).toBe(expected);
  });

  const catalogue = { '10': { requiredAlly: 'Ornn' }, '11': { requiredAlly: '' }, '12': {} };
  test.each([
    [['10'], true],
    [[10], true],
    [['10', '12'], false],
    [['11'], false],
    [['99'], false],
  ])('an item building into %j, read with the catalogue, is final: %s', (into, expected) => {
    expect(isFinalForm({ gold: { total: 3000 }, into }, catalogue)).toBe(expected);
    expect(isFinalForm({ gold: { total: 3000 }, into })).toBe(false);
  });
});

describe('building from raw data', () => {
  it('gives missing and mistyped members their defaults', () => {
    const built = buildStaticData('1.2.3', {
      champs: { Zed: { id: 'Zed', key: '238', name: 'Zed', tags: 'Assassin', info: {}, stats: { hp: '600' } } },
      items: { '7': {}, '12': { name: 42, gold: { total: 950 }, from: ['7', 'x', 3], tags: ['Boots', 5], stats: { FlatArmorMod: 5, Note: 'x' } } },
    });
    expect(built.version).toBe('1.2.3');
    expect(findChampion(built, 'zed')).toEqual({
      id: 'Zed',
      key: '238',
      name: 'Zed',
      tags: [],
      info: { attack: 5, magic: 5 },
      base: { hp: 0, hpperlevel: 0, armor: 0, armorperlevel: 0, spellblock: 0, spellblockperlevel: 0, attackdamage: 0, attackdamageperlevel: 0 },
    });
    expect(built.itemById.get(7)).toEqual({
      id: 7, name: '7', gold: 0, finalForm: false, tags: [], from: [], plaintext: '', description: '', stats: {},
    });
    expect(built.itemById.get(12)).toMatchObject({ name: '12', gold: 950, from: [7, 3], tags: ['Boots'], stats: { FlatArmorMod: 5 } });
    expect(Object.keys(built.itemById.get(12)?.stats ?? {})).toEqual(['FlatArmorMod']);
  });

  it('lets a later champion replace an earlier one under the same text', () => {
    const built = buildStaticData('1.0', {
      champs: {
        A: { id: 'Twin', key: '1', name: 'First' },
        B: { id: 'Other', key: '2', name: 'Twin' },
      },
      items: {},
    });
    expect(findChampion(built, 'twin')?.key).toBe('2');
    expect(findChampion(built, 'first')?.key).toBe('1');
  });

  test.each([
    ['no name', { id: 'A', key: '1' }],
    ['no id', { key: '1', name: 'A' }],
    ['no key', { id: 'A', name: 'A' }],
    ['not an object', 'A'],
  ])('refuses a champion with %s', (_case, raw) => {
    expect(() => buildStaticData('1.0', { champs: { A: raw }, items: {} })).toThrow();
  });

  it('never changes the raw data it reads', () => {
    const raw = { champs: { A: { id: 'A', key: '1', name: 'A', tags: ['Mage'] } }, items: { '2': { into: [], gold: { total: 2000 } } } };
    const copy = structuredClone(raw);
    buildStaticData('1.0', raw);
    expect(raw).toEqual(copy);
  });
});

describe('image URLs', () => {
  it('puts the version, the Data Dragon id and the item id into the service paths', () => {
    const wukong = champion('Wukong');
    expect(championIconUrl(data, wukong)).toBe(`${dataDragonBaseUrl}/cdn/14.10.1/img/champion/MonkeyKing.png`);
    expect(itemIconUrl(data, 3089)).toBe(`${dataDragonBaseUrl}/cdn/14.10.1/img/item/3089.png`);
    expect(championSplashUrl(wukong)).toBe(`${dataDragonBaseUrl}/cdn/img/champion/splash/MonkeyKing_0.jpg`);
  });
});

describe('statsAtLevel', () => {
  const nunu = champion('Nunu & Willump');
  const atOne = { hp: 610, armor: 29, mr: 32, ad: 61, ap: 0 };
  const atEighteen = { hp: 2140, armor: 100.4, mr: 66.85, ad: 112, ap: 0 };

  function expectStats(actual: object, expected: Record<string, number>): void {
    for (const [name, value] of Object.entries(expected)) {
      expect((actual as Record<string, number>)[name], name).toBeCloseTo(value, 9);
    }
  }

  test.each([
    ['absent', undefined, atOne],
    ['0', 0, atOne],
    ['negative', -3, atOne],
    ['1', 1, atOne],
    ['2', 2, { hp: 610 + 0.72 * 90, armor: 29 + 0.72 * 4.2, mr: 32 + 0.72 * 2.05, ad: 61 + 0.72 * 3, ap: 0 }],
    ['fractional 9.5', 9.5, { hp: 610 + 90 * 8.5 * 0.85125, armor: 29 + 4.2 * 8.5 * 0.85125, mr: 32 + 2.05 * 8.5 * 0.85125, ad: 61 + 3 * 8.5 * 0.85125, ap: 0 }],
    ['18', 18, atEighteen],
    ['25', 25, atEighteen],
  ])('at level %s', (_case, level, expected) => {
    expectStats(statsAtLevel(nunu, level), expected);
  });

  it('adds the flat modifiers of every item, once per occurrence', () => {
    const items = [1031, 1031, 1033, 1028, 1036, 1052, 1001].map(item); // two Chain Vests, Boots add nothing here
    expectStats(statsAtLevel(nunu, 18, items), { hp: 2290, armor: 180.4, mr: 91.85, ad: 122, ap: 20 });
    expectStats(statsAtLevel(nunu, undefined, [item(3089)]), { ...atOne, ap: 140 });
  });
});
