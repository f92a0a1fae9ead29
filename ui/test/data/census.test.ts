import { describe, expect, it } from 'vitest';
import type { Champion } from '../../src/data/catalogue';
import { profileComposition, type CompositionProfile } from '../../src/data/census';
import { realStaticData, realChampion as champ } from '../fixtures/static-data';

const data = realStaticData();


const team = (...names: string[]): Champion[] => names.map(champ);

type NameLists = Omit<CompositionProfile, 'phys' | 'magic' | 'tru'>;

const noNames: NameLists = {
  healers1: [],
  healers2: [],
  shielders: [],
  tanks: [],
  assassins: [],
  hardCC: [],
  suppression: [],
};

function namesOf(profile: CompositionProfile): NameLists {
  const { phys: _phys, magic: _magic, tru: _tru, ...lists } = profile;
  return lists;
}

describe('profileComposition: who stands in which list', () => {
  it.each<[string, Champion[], Partial<NameLists>]>([
    ['an empty team', [], {}],
    // Warwick's tags are Fighter then Tank
    ['Warwick', team('Warwick'), {
      healers1: ['Warwick'],
      tanks: ['Warwick'],
      hardCC: ['Warwick'],
      suppression: ['Warwick'],
    }],
    ['Senna: a lesser healer and a shielder', team('Senna'), { healers2: ['Senna'], shielders: ['Senna'] }],
    ['Dr. Mundo', team('Dr. Mundo'), { healers1: ['Dr. Mundo'], tanks: ['Dr. Mundo'] }],
    // the tables compare exact names; the tag lists still apply
    ['"dr. mundo" in lower case', [{ ...champ('Dr. Mundo'), name: 'dr. mundo' }], { tanks: ['dr. mundo'] }],
    // tags count in any place: Pyke is Support then Assassin, Fiora Fighter then Assassin
    ['tags in second place', team('Pyke', 'Fiora', 'Malphite'), {
      healers2: ['Fiora'],
      shielders: ['Malphite'],
      tanks: ['Malphite'],
      assassins: ['Pyke', 'Fiora'],
      hardCC: ['Pyke', 'Malphite'],
    }],
    ['a champion in no table and with no listed tag', team('Jinx'), {}],
    ['lists keep the team order', team('Skarner', 'Malzahar', 'Warwick'), {
      healers1: ['Warwick'],
      tanks: ['Skarner', 'Warwick'],
      hardCC: ['Skarner', 'Malzahar', 'Warwick'],
      suppression: ['Skarner', 'Malzahar', 'Warwick'],
      assassins: ['Malzahar'],
    }],
  ])('%s', (_label, members, expected) => {
    expect(namesOf(profileComposition(members))).toEqual({ ...noNames, ...expected });
  });
});

describe('profileComposition: damage shares', () => {
  const zeroSplit: Champion = { ...champ('Zed'), info: { attack: 0, magic: 0 } };
  it.each<[string, Champion[], [number, number, number]]>([
    ['an empty team', [], [0, 0, 0]],
    ['a team whose splits are all zero', [zeroSplit], [0, 0, 0]],
    // the shares are of the combined damage, so a member without any does not dilute them
    ['a zero-split member beside a marksman', [zeroSplit, champ('Jinx')], [0.85, 0.15, 0]],
    // Fiora 0.6/0.05/0.35 and Jinx, a marksman without an override, 0.85/0.15/0
    ['Fiora and a marksman: the mean of the splits', team('Fiora', 'Jinx'), [0.725, 0.1, 0.175]],
    ['one champion: its own split', team('Senna'), [0.8, 0.2, 0]],
    // overrides with true damage (Vayne, Cho'Gath), ratings 8/2 and 4/7 (Wukong, Lulu), and a
    // marksman by its second tag (Azir)
    ['a mixed team of five', team('Vayne', "Cho'Gath", 'Wukong', 'Azir', 'Lulu'), [
      (0.55 + 0.3 + 0.8 + 0.85 + 4 / 11) / 5,
      (0.05 + 0.55 + 0.2 + 0.15 + 7 / 11) / 5,
      (0.4 + 0.15) / 5,
    ]],
  ])('%s', (_label, members, [phys, magic, tru]) => {
    const profile = profileComposition(members);
    expect(profile.phys).toBeCloseTo(phys, 12);
    expect(profile.magic).toBeCloseTo(magic, 12);
    expect(profile.tru).toBeCloseTo(tru, 12);
  });

  it('shares of any real team sum to 1', () => {
    const everyone = [...data.champByKey.values()];
    for (let start = 0; start < everyone.length; start += 5) {
      const profile = profileComposition(everyone.slice(start, start + 5));
      expect(profile.phys + profile.magic + profile.tru).toBeCloseTo(1, 12);
    }
  });
});
