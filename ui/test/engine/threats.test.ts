import { describe, expect, test } from 'vitest';
import type { ChampionClass, ThreatProfile } from '../../src/data/knowledge';
import {
  deathBucketOf,
  median,
  rankThreats,
  responseTiming,
  threatBuckets,
  threatProfileOf,
  threatRecommendation,
  type Threat,
  type ThreatCandidate,
  type TimingInput,
} from '../../src/engine/threats';
import { realChampion as champ } from '../fixtures/static-data';
import { deepFrozen } from './snapshot-builders';



/** An enemy known before the game: no scores, no gold, nothing personal. */
function candidate(name: string, fields: Partial<ThreatCandidate> = {}): ThreatCandidate {
  return {
    champ: champ(name),
    name: `${name} player`,
    position: '',
    kills: 0,
    deaths: 0,
    assists: 0,
    itemGold: 0,
    killedMe: 0,
    isLaneOpp: false,
    ...fields,
  };
}

/** The one threat that `rankThreats` makes of a candidate ranked alone (fedness 0). */
function threatOf(name: string, fields: Partial<Threat> = {}): Threat {
  return { ...(rankThreats([candidate(name)])[0] as Threat), ...fields };
}

describe('threatProfileOf', () => {
  test.each<[string, ThreatProfile, string]>([
    ['Malzahar', 'cc', 'a suppressor, whatever its tags'],
    ['Warwick', 'cc', 'a suppressor tagged Fighter and Tank'],
    ['Leona', 'cc', 'Support-tagged hard CC, even though tagged Tank first'],
    ['Braum', 'cc', 'Support-tagged hard CC'],
    ['Ornn', 'frontline', 'hard CC without the Support tag'],
    ['Garen', 'frontline', 'Tank in the second place of its tags'],
    ['Zed', 'adburst', 'an assassin leaning physical'],
    ['Fiora', 'adburst', 'Assassin beats Fighter'],
    ['Evelynn', 'apburst', 'an assassin leaning magic through its split override'],
    ['Jinx', 'addps', 'a marksman'],
    ['Brand', 'apdps', 'a sustained mage'],
    ['Lux', 'apburst', 'a burst mage whose Support tag does not matter'],
    ['Soraka', 'apburst', 'a Support-tagged mage outside the hard-CC list'],
    ['Mordekaiser', 'apdps', 'a fighter leaning magic'],
    ['Jax', 'adburst', 'a fighter also tagged Assassin, leaning physical by its override'],
  ])('%s is %s (%s)', (name, profile) => {
    expect(threatProfileOf(champ(name))).toBe(profile);
  });

  test.each<[string, string[], ThreatProfile]>([
    ['Zed', ['Tank', 'Assassin'], 'frontline'],
    ['Zed', [], 'addps'],
    ['Brand', [], 'apburst'],
  ])('%s retagged %j is %s', (name, tags, profile) => {
    expect(threatProfileOf({ ...champ(name), tags })).toBe(profile);
  });
});

describe('median', () => {
  test.each<[number[], number]>([
    [[], 0],
    [[7], 7],
    [[9000, 1000, 6000], 6000],
    [[9000, 1000, 6000, 2000], 4000],
    [[1, 2], 1.5],
  ])('of %j is %d', (values, expected) => {
    expect(median(deepFrozen(values))).toBe(expected);
  });
});

describe('rankThreats', () => {
  test('an empty list gives an empty ranking; a lone enemy has fedness 0', () => {
    expect(rankThreats([])).toEqual([]);
    const [only] = rankThreats([candidate('Zed', { itemGold: 9000, kills: 5 })]);
    expect(only).toMatchObject({ fedness: 0, score: 1.3, personLevel: false });
  });

  test('fedness is measured against the median worth of the enemy team', () => {
    const threats = rankThreats([
      candidate('Jinx', { itemGold: 1000 }),
      candidate('Caitlyn', { itemGold: 1400, kills: 2 }),
      candidate('Ashe', { itemGold: 4650, assists: 9 }),
      candidate('Ezreal', { itemGold: 9000 }),
    ]);
    expect(threats.map((t) => [t.name, t.fedness])).toEqual([
      ['Ezreal', 5000],
      ['Ashe', 2000],
      ['Caitlyn', -2000],
      ['Jinx', -3000],
    ]);
    expect(threats[0]?.score).toBeCloseTo((5000 / 1500) * 1.2, 10);
    expect(threats[0]?.reasons).toEqual(['~5000 gold ahead of their team']);
  });

  // Two enemies with nothing keep the median at 0, so the third's fedness is its own gold.
  test.each<[number, string[], number]>([
    [1499, [], 1],
    [1500, ['~1500 gold ahead of their team'], 1],
    [1549, ['~1500 gold ahead of their team'], 1549 / 1500],
    [1550, ['~1600 gold ahead of their team'], 1550 / 1500],
    [2450, ['~2500 gold ahead of their team'], 2450 / 1500],
  ])('fedness %d gives reasons %j and factor %d', (fedness, reasons, factor) => {
    const threats = rankThreats([candidate('Soraka'), candidate('Ornn'), candidate('Jinx', { itemGold: fedness })]);
    const jinx = threats.find((t) => t.name === 'Jinx');
    expect(jinx?.reasons).toEqual(reasons);
    expect(jinx?.score).toBeCloseTo(factor * 1.2, 10);
    expect(jinx?.personLevel).toBe(fedness >= 1500);
  });

  test.each<[string, Partial<ThreatCandidate>, number, string[], boolean]>([
    ['nothing personal', {}, 1, [], false],
    ['one kill on the player', { killedMe: 1 }, 2, ['killed you once'], false],
    ['two kills on the player', { killedMe: 2 }, 3, ['killed you x2'], true],
    ['the lane opponent', { isLaneOpp: true, position: 'MIDDLE' }, 2, ['your lane'], false],
    ['the jungler', { position: 'JUNGLE' }, 2, ['their jungler'], false],
    ['the lane opponent in the jungle position', { isLaneOpp: true, position: 'JUNGLE' }, 2, ['your lane'], false],
    ['four kills', { kills: 4, deaths: 3 }, 1, ['4/3'], false],
    ['three kills', { kills: 3, deaths: 0 }, 1, [], false],
  ])('%s: relevance %d, reasons %j', (_case, fields, relevance, reasons, personLevel) => {
    const [zed] = rankThreats([candidate('Zed', fields)]);
    expect(zed).toMatchObject({ relevance, reasons, personLevel, manual: false });
    expect(zed?.score).toBeCloseTo(relevance * 1.3, 10);
  });

  test('reasons come in a fixed order and the record names the champion, not the player', () => {
    const threats = rankThreats([
      candidate('Soraka'),
      candidate('Ornn'),
      candidate('Zed', { killedMe: 3, itemGold: 1000, kills: 5, deaths: 1, isLaneOpp: true, position: 'MIDDLE' }),
    ]);
    expect(threats[0]).toMatchObject({
      name: 'Zed',
      profile: 'adburst',
      fedness: 2500,
      relevance: 3,
      kills: 5,
      deaths: 1,
      killedMe: 3,
      reasons: ['killed you x3', '~2500 gold ahead of their team', 'your lane', '5/1'],
    });
  });

  test('equal scores put more kills first, then keep the panel order', () => {
    // Jinx, Caitlyn and Ezreal are all "addps" with relevance 1 and factor 1.
    const ranked = rankThreats([
      candidate('Jinx', { kills: 1 }),
      candidate('Caitlyn', { kills: 3 }),
      candidate('Ezreal', { kills: 1 }),
    ]);
    expect(ranked.map((t) => t.name)).toEqual(['Caitlyn', 'Jinx', 'Ezreal']);
  });

  test('scores equal on paper tie even when the arithmetic gets there by different roads', () => {
    // Leona: relevance 1, fedness 5400, weight 1.0 -> 3.6. Jinx: relevance 3, factor 1,
    // weight 1.2 -> 3.6. In floating point the second product lands a hair below 3.6.
    const ranked = rankThreats([
      candidate('Soraka'),
      candidate('Leona', { itemGold: 5400 }),
      candidate('Ornn'),
      candidate('Jinx', { killedMe: 2, kills: 5 }),
      candidate('Brand'),
    ]);
    expect(ranked.slice(0, 2).map((t) => [t.name, t.fedness, t.kills])).toEqual([
      ['Jinx', 1500, 5],
      ['Leona', 5400, 0],
    ]);
    expect(ranked[0]?.score).toBe(ranked[1]?.score);
  });

  test('before the game the profile weights alone decide, equal weights keeping the panel order', () => {
    const ranked = rankThreats(['Ornn', 'Jinx', 'Zed', 'Leona', 'Brand', 'Evelynn'].map((n) => candidate(n)));
    expect(ranked.map((t) => t.name)).toEqual(['Zed', 'Evelynn', 'Jinx', 'Brand', 'Leona', 'Ornn']);
  });

  test('a pinned champion goes first, marked manual, with its score kept; the rest keep their order', () => {
    const candidates = deepFrozen(['Zed', 'Jinx', 'Brand', 'Ornn'].map((n) => candidate(n)));
    const unpinned = rankThreats(candidates);
    const pinned = rankThreats(candidates, champ('Brand').id);
    expect(pinned.map((t) => t.name)).toEqual(['Brand', 'Zed', 'Jinx', 'Ornn']);
    expect(pinned[0]).toMatchObject({ manual: true, reasons: ['pinned by you'], score: 1.1 });
    expect(pinned.slice(1)).toEqual(unpinned.filter((t) => t.name !== 'Brand'));
    expect(rankThreats(candidates, 'NoSuchChampion')).toEqual(unpinned);
  });

  test('pins by the champion id, not the display name', () => {
    const ranked = rankThreats([candidate('Zed'), candidate("Kai'Sa")], 'Kaisa');
    expect(ranked[0]).toMatchObject({ name: "Kai'Sa", manual: true });
  });
});

describe('responseTiming', () => {
  const pressing = { threat: threatOf('Zed', { killedMe: 2 }), behind: true, myKills: 1, myDeaths: 3 };
  const calm = { behind: false, ahead: true, myKills: 4, myDeaths: 1, iAmTopGold: false };

  function timingInput(fields: Partial<TimingInput>): TimingInput {
    return {
      cls: 'mage',
      threat: threatOf('Zed'),
      behind: false,
      ahead: false,
      myKills: 0,
      myDeaths: 0,
      iAmTopGold: false,
      gold: 1000,
      itemGold: 3000,
      ...fields,
    };
  }

  const threePressing = ['they keep killing you', 'your team is behind', 'you are dying more than you kill'];
  const lowDefensive = 'Diamond+ rarely go defensive here';

  test.each<[string, Partial<TimingInput>, number, boolean, string[], string[]]>([
    ['nothing happening: the class slot', {}, 3, false, [], []],
    ['three pressing reasons: one earlier, component now', pressing, 2, true, threePressing, []],
    ['pressing, enough gold for the whole item', { ...pressing, gold: 3000 }, 2, false, threePressing, []],
    ['pressing, statistics low-defensive', { ...pressing, defRate: 0.1 }, 3, false, threePressing, [lowDefensive]],
    ['pressing, defensive rate exactly 0.15', { ...pressing, defRate: 0.15 }, 2, true, threePressing, []],
    [
      'pressing and pinned: statistics ignored',
      { ...pressing, threat: { ...pressing.threat, manual: true }, defRate: 0.1 },
      2,
      true,
      [...threePressing, 'pinned by you'],
      [],
    ],
    ['tank under pressure: slot 1', { ...pressing, cls: 'tank' }, 1, true, threePressing, []],
    ['tank under pressure, low-defensive: held at 3', { ...pressing, cls: 'tank', defRate: 0 }, 3, false, threePressing, [lowDefensive]],
    ['fighter at ease, low-defensive: moved to 3', { cls: 'fighter', defRate: 0.05 }, 3, false, [], [lowDefensive]],
    ['marksman at ease, low-defensive: already at 3', { cls: 'marksman', defRate: 0.05 }, 3, false, [], []],
    ['enchanter ahead and not dying', { ...calm, cls: 'enchanter' }, 4, false, [], ['you are ahead and not dying']],
    ['enchanter ahead but top gold', { ...calm, cls: 'enchanter', iAmTopGold: true }, 3, false, [], []],
    ['enchanter ahead with two deaths', { ...calm, cls: 'enchanter', myDeaths: 2 }, 3, false, [], []],
    [
      'ahead but one earlier reason: no move',
      { ...calm, cls: 'enchanter', threat: threatOf('Zed', { killedMe: 2 }) },
      3,
      false,
      ['they keep killing you'],
      ['you are ahead and not dying'],
    ],
    ['fighter ahead: slot 3', { ...calm, cls: 'fighter' }, 3, false, [], ['you are ahead and not dying']],
  ])('%s', (_case, fields, slot, componentNow, earlier, later) => {
    expect(responseTiming(deepFrozen(timingInput(fields)))).toEqual({ slot, componentNow, earlier, later });
  });

  test('earlier-reasons in their fixed order; a fed threat must also be personal', () => {
    const everything = timingInput({
      threat: threatOf('Zed', { killedMe: 2, fedness: 1500, relevance: 3, manual: true }),
      behind: true,
      myKills: 1,
      myDeaths: 4,
    });
    expect(responseTiming(everything).earlier).toEqual([
      'they keep killing you',
      'your team is behind',
      'a fed threat is on you',
      'you are dying more than you kill',
      'pinned by you',
    ]);
    const distant = timingInput({ threat: threatOf('Zed', { fedness: 4000, relevance: 1 }) });
    expect(responseTiming(distant).earlier).toEqual([]);
    const evenTrade = timingInput({ myKills: 3, myDeaths: 3 });
    expect(responseTiming(evenTrade).earlier).toEqual([]);
  });
});

describe('deathBucketOf and threatBuckets', () => {
  test.each<[ThreatProfile, string | undefined, string[]]>([
    ['adburst', 'diedToAD2', ['diedToAD2', 'fedAD', 'adburst']],
    ['addps', 'diedToAD2', ['diedToAD2', 'fedAD', 'adburst']],
    ['apburst', 'diedToAP2', ['diedToAP2', 'fedAP', 'ap']],
    ['apdps', 'diedToAP2', ['diedToAP2', 'fedAP', 'ap']],
    ['frontline', undefined, ['tanks']],
    ['cc', undefined, []],
  ])('%s', (profile, bucket, buckets) => {
    expect(deathBucketOf(profile)).toBe(bucket);
    expect(threatBuckets(profile)).toEqual(buckets);
  });
});

describe('threatRecommendation', () => {
  const watchOnly = ' Not far ahead yet - the comp-level items come first; this is who to watch.';

  test('before the game: severity 2, a watch note, no target slot and no slot field', () => {
    expect(threatRecommendation('mage', threatOf('Zed'))).toStrictEqual({
      id: 'threat',
      severity: 2,
      title: 'Survive Zed',
      items: ["Seeker's Armguard", "Zhonya's Hourglass"],
      reason: `Zed: AD burst.${watchOnly}`,
      buckets: ['diedToAD2', 'fedAD', 'adburst'],
    });
  });

  test('a personal threat with a timing names the slot, the component and every reason', () => {
    const threat = threatOf('Zed', { killedMe: 2, personLevel: true, reasons: ['killed you x2', 'your lane', '7/1'] });
    const rec = threatRecommendation('mage', threat, {
      slot: 2,
      componentNow: true,
      earlier: ['they keep killing you', 'your team is behind'],
      later: ['Diamond+ rarely go defensive here'],
    });
    expect(rec).toMatchObject({ severity: 3, slot: 2 });
    expect(rec?.reason).toBe(
      'Zed: AD burst - killed you x2 - your lane - 7/1. Target slot 2 - grab the component this back ' +
        '(they keep killing you, your team is behind, Diamond+ rarely go defensive here).',
    );
  });

  test('a timing without reasons writes the bare slot', () => {
    const rec = threatRecommendation('marksman', threatOf('Ornn'), { slot: 3, componentNow: false, earlier: [], later: [] });
    expect(rec).toMatchObject({
      title: 'Break Ornn',
      items: ["Lord Dominik's Regards", 'Blade of the Ruined King'],
      reason: `Ornn: Frontline.${watchOnly} Target slot 3.`,
      buckets: ['tanks'],
      slot: 3,
    });
  });

  test('a pinned threat is severity 3 and names the pin in its reasons and its timing', () => {
    const [pinned] = rankThreats([candidate('Jinx'), candidate('Leona')], 'Leona');
    const rec = threatRecommendation('fighter', pinned as Threat, {
      slot: 2,
      componentNow: false,
      earlier: ['pinned by you'],
      later: [],
    });
    expect(rec).toMatchObject({
      severity: 3,
      title: 'Survive Leona',
      items: ['Silvermere Dawn', "Mercury's Treads"],
      reason: 'Leona: Lockdown / CC - pinned by you. Target slot 2 (pinned by you).',
      buckets: [],
    });
  });

  test.each<[ChampionClass, string, string[] | undefined]>([
    ['enchanter', 'Ornn', undefined],
    ['tank', 'Ornn', ['Blade of the Ruined King']],
    ['enchanter', 'Brand', ["Banshee's Veil"]],
    ['assassin', 'Evelynn', ['Hexdrinker', 'Maw of Malmortius', 'Edge of Night']],
  ])('a %s against %s gets %j', (cls, name, items) => {
    expect(threatRecommendation(cls, threatOf(name))?.items).toEqual(items);
  });
});
