import { describe, expect, test } from 'vitest';
import { profileComposition, type CompositionProfile } from '../../src/data/census';
import { buildGameContext, type GameContext } from '../../src/engine/live-context';
import {
  buildRecommendations,
  percentText,
  type Recommendation,
  type RecommendationId,
} from '../../src/engine/recommendations';
import { realStaticData, realChampion as champion } from '../fixtures/static-data';
import {
  composition,
  deepFrozen,
  enemy,
  itemsNamed,
  player,
  quietContext,
  resists,
  snapshot,
} from './snapshot-builders';

const S = realStaticData();


function recommend(
  me: string,
  profile: CompositionProfile,
  ctx?: GameContext,
  threat?: Recommendation,
): Recommendation[] {
  return buildRecommendations(S, champion(me), profile, ctx, threat);
}

function rule(recs: readonly Recommendation[], id: RecommendationId): Recommendation | undefined {
  return recs.find((r) => r.id === id);
}

const cc3 = ['Leona', 'Nautilus', 'Malphite'];

describe('percentText', () => {
  test.each([
    [0.45, '45%'],
    [0.285, '29%'],
    [0.2849, '28%'],
    [0.555, '56%'],
    [0, '0%'],
    [1, '100%'],
  ])('%f is written %s', (share, text) => {
    expect(percentText(share)).toBe(text);
  });
});

describe('boots', () => {
  test.each<[string, string, Partial<CompositionProfile>, Omit<Recommendation, 'id' | 'title'>]>([
    ['magic share of exactly 0.45 with no hard CC', 'Lux', { magic: 0.45, phys: 0.55 }, {
      severity: 2, items: ["Mercury's Treads"], bucket: 'ap',
      reason: '45% of their damage is magic and they run 0 hard-CC champs () - MR plus tenacity beats raw stats here.',
    }],
    ['three hard-CC champions with little magic', 'Jinx', { magic: 0.2, phys: 0.8, hardCC: cc3 }, {
      severity: 2, items: ["Mercury's Treads"], bucket: 'ap',
      reason: '20% of their damage is magic and they run 3 hard-CC champs (Leona, Nautilus, Malphite) - MR plus tenacity beats raw stats here.',
    }],
    ['four hard-CC names: counted 4, the first three listed, a half rounded up', 'Zed', { magic: 0.285, phys: 0.715, hardCC: [...cc3, 'Rell'] }, {
      severity: 2, items: ["Mercury's Treads"], bucket: 'ap',
      reason: '29% of their damage is magic and they run 4 hard-CC champs (Leona, Nautilus, Malphite) - MR plus tenacity beats raw stats here.',
    }],
    ['physical share of exactly 0.55', 'Jinx', { magic: 0.449, phys: 0.55, hardCC: ['Leona', 'Rell'] }, {
      severity: 1, items: ['Plated Steelcaps'],
      reason: '55% of their damage is physical - armor boots blunt their autoattackers.',
    }],
    ['no lean: the class default', 'Lux', { magic: 0.449, phys: 0.549 }, {
      severity: 1, items: ["Sorcerer's Shoes"],
      reason: 'No strong lean in their comp - default boots are fine.',
    }],
    ['no lean for a marksman', 'Jinx', { magic: 0.3, phys: 0.5, tru: 0.2 }, {
      severity: 1, items: ["Berserker's Greaves"],
      reason: 'No strong lean in their comp - default boots are fine.',
    }],
  ])('%s', (_, me, fields, expected) => {
    const recs = recommend(me, composition(fields));
    expect(recs.filter((r) => r.id === 'boots')).toEqual([{ id: 'boots', title: 'Boots', ...expected }]);
  });
});

// Shares a real census computes with float noise: Alistar 0.3/0.7 beside Wukong 0.8/0.2 is 0.45
// magic and 0.55 physical, yet the division yields 0.44999999999999996.
describe('thresholds met exactly by a real census', () => {
  const census = (...names: string[]): CompositionProfile => profileComposition(names.map(champion));

  test.each<[string, string, string[], RecommendationId, Partial<Recommendation>]>([
    ['magic share 0.45 takes the magic-resist boots', 'Jinx', ['Alistar', 'Wukong'], 'boots', {
      severity: 2, items: ["Mercury's Treads"],
      reason: '45% of their damage is magic and they run 1 hard-CC champs (Alistar) - MR plus tenacity beats raw stats here.',
    }],
    ['physical share 0.55 takes the armor boots', 'Jinx', ["Cho'Gath", 'Kindred'], 'boots', {
      severity: 1, items: ['Plated Steelcaps'],
      reason: '55% of their damage is physical - armor boots blunt their autoattackers.',
    }],
    ['magic share 0.5 takes the MR plan', 'Malphite', ['Jarvan IV', 'Nilah', 'Leona', 'Gragas', 'Skarner'], 'resists', {
      severity: 2, title: 'MR plan', items: ['Kaenic Rookern'],
      reason: '50% magic damage - a magic shield item blunts their burst.',
    }],
  ])('%s', (_, me, enemies, id, expected) => {
    expect(rule(recommend(me, census(...enemies)), id)).toMatchObject(expected);
  });
});

describe('anti-heal', () => {
  const lifesteal = (count: number): GameContext => quietContext({ enemyLifestealCount: count });
  const note = ' They are also stacking lifesteal items.';

  test.each<[string, Partial<CompositionProfile>, GameContext | undefined, number | undefined, string]>([
    ['one major healer, level 3, lifesteal noted', { healers1: ['Soraka'] }, lifesteal(2), 3,
      `Soraka is a major healing source. Grab the component early, complete it by item 3.${note}`],
    ['one minor healer raised by two lifesteal items', { healers2: ['Fiora'] }, lifesteal(2), 2,
      `Fiora is a major healing source. Grab the component early, complete it by item 3.${note}`],
    ['one minor healer before the game', { healers2: ['Fiora'] }, undefined, 1,
      'Fiora is a major healing source. Grab the component early, complete it by item 3.'],
    ['one minor healer and one lifesteal item', { healers2: ['Fiora'] }, lifesteal(1), 1,
      'Fiora is a major healing source. Grab the component early, complete it by item 3.'],
    ['two minor healers', { healers2: ['Fiora', 'Sylas'] }, undefined, 2,
      'Fiora, Sylas are major healing sources. Grab the component early, complete it by item 3.'],
    ['two minor healers raised by lifesteal', { healers2: ['Fiora', 'Sylas'] }, lifesteal(2), 3,
      `Fiora, Sylas are major healing sources. Grab the component early, complete it by item 3.${note}`],
    ['major healers first in the list', { healers1: ['Aatrox'], healers2: ['Fiora'] }, undefined, 3,
      'Aatrox, Fiora are major healing sources. Grab the component early, complete it by item 3.'],
    ['no healer, whatever the lifesteal', {}, lifesteal(5), undefined, ''],
  ])('%s', (_, fields, ctx, severity, reason) => {
    const found = rule(recommend('Lux', composition(fields), ctx), 'antiheal');
    expect(found).toEqual(
      severity === undefined
        ? undefined
        : { id: 'antiheal', severity, title: 'Anti-heal', items: ['Oblivion Orb', 'Morellonomicon'], reason, bucket: 'heal' },
    );
  });

  test.each<[string, Partial<CompositionProfile>]>([
    ['a major healer', { healers1: ['Soraka'] }],
    ['one minor healer', { healers2: ['Fiora'] }],
  ])('an ally anti-heal item covers %s', (_, fields) => {
    const ctx = quietContext({ allyGW: 'Thornmail', enemyLifestealCount: 3 });
    expect(rule(recommend('Jinx', composition(fields), ctx), 'antiheal')).toEqual({
      id: 'antiheal',
      severity: 1,
      title: 'Anti-heal covered',
      items: ['Thornmail'],
      reason:
        'An ally already has Thornmail - Grievous Wounds does not stack, so keep your slots for damage unless they die first.',
    });
  });

  test('an ally anti-heal item adds nothing when nobody heals', () => {
    expect(rule(recommend('Jinx', composition(), quietContext({ allyGW: 'Thornmail' })), 'antiheal')).toBeUndefined();
  });
});

describe('penetration', () => {
  const armor = (...stackers: ReturnType<typeof resists>[]): GameContext => quietContext({ armorStackers: stackers });
  const reasonTail = 'from items - percent penetration turns that gold into wasted stats.';

  test.each<[string, string, Partial<CompositionProfile>, GameContext | undefined, Partial<Recommendation> | undefined]>([
    ['one stacker with 80 item armor', 'Jinx', {}, armor(resists('Malphite', 191.15, 80)), {
      severity: 3, title: 'They are stacking armor', items: ["Lord Dominik's Regards", 'Blade of the Ruined King'],
      reason: `Malphite ~191 armor ${reasonTail}`,
    }],
    ['one stacker with 79 item armor', 'Jinx', {}, armor(resists('Malphite', 191, 79)), undefined],
    ['two stackers, neither heavy, totals rounded half up', 'Garen', {}, armor(resists('Ornn', 112.5, 50), resists('Rammus', 90.4, 79)), {
      severity: 3, title: 'They are stacking armor', items: ['Black Cleaver', 'Blade of the Ruined King'],
      reason: `Ornn ~113, Rammus ~90 armor ${reasonTail}`,
    }],
    ['four stackers: the first three listed', 'Zed', {}, armor(resists('A', 300, 90), resists('B', 200, 60), resists('C', 150, 50), resists('D', 140, 120)), {
      severity: 3, title: 'They are stacking armor', items: ["Serylda's Grudge", 'Black Cleaver'],
      reason: `A ~300, B ~200, C ~150 armor ${reasonTail}`,
    }],
    ['one light stacker and two tanks', 'Jinx', { tanks: ['Malphite', 'Ornn'] }, armor(resists('Malphite', 191, 79)), {
      severity: 2, title: 'Penetration vs their frontline', items: ["Lord Dominik's Regards", 'Blade of the Ruined King'],
      reason: 'Malphite and Ornn will stack resists - plan percent pen as your 3rd/4th item.',
    }],
    ['two tanks before the game', 'Malphite', { tanks: ['Sion', 'Ornn', 'Rammus'] }, undefined, {
      severity: 2, title: 'Penetration vs their frontline', items: ['Blade of the Ruined King'],
      reason: 'Sion and Ornn and Rammus will stack resists - plan percent pen as your 3rd/4th item.',
    }],
    ['one tank', 'Jinx', { tanks: ['Ornn'] }, undefined, undefined],
    ['a mage against an 80 magic-resist stacker', 'Lux', {}, quietContext({ mrStackers: [resists('Ornn', 112, 80)] }), {
      severity: 3, title: 'They are stacking magic resist', items: ['Void Staff', "Liandry's Torment"],
      reason: `Ornn ~112 magic resist ${reasonTail}`,
    }],
    ['a mage ignores armor stackers', 'Lux', {}, armor(resists('A', 300, 90), resists('B', 200, 60)), undefined],
    ['a mage against armor stackers and two tanks', 'Lux', { tanks: ['Malphite', 'Ornn'] }, armor(resists('A', 300, 90)), {
      severity: 2, title: 'Penetration vs their frontline', items: ['Void Staff', "Liandry's Torment"],
      reason: 'Malphite and Ornn will stack resists - plan percent pen as your 3rd/4th item.',
    }],
    ['never for an enchanter', 'Nami', { tanks: ['Malphite', 'Ornn'] }, quietContext({ mrStackers: [resists('A', 300, 90), resists('B', 200, 90)] }), undefined],
  ])('%s', (_, me, fields, ctx, expected) => {
    const found = rule(recommend(me, composition(fields), ctx), 'pen');
    expect(found).toEqual(expected && { id: 'pen', bucket: 'tanks', ...expected });
  });

  test('stackers read from a live snapshot show their estimated totals', () => {
    const ctx = buildGameContext(
      S,
      snapshot(
        [
          player({ championName: 'Jinx', riotIdGameName: 'You' }),
          enemy({ championName: 'Malphite', level: 18, items: itemsNamed(S, 'Thornmail', 'Cloth Armor') }),
        ],
        { me: 'You' },
      ),
    );
    expect(rule(recommend('Jinx', composition(), ctx), 'pen')?.reason).toBe(`Malphite ~206 armor ${reasonTail}`);
  });
});

describe('shield breaker and cleanse', () => {
  test.each<[string, string, Partial<CompositionProfile>, Recommendation[]]>([
    ['two shielders for a mage', 'Lux', { shielders: ['Lulu', 'Karma'] }, [{
      id: 'antishield', severity: 2, title: 'Shield breaker', items: ['Shadowflame'],
      reason: 'Lulu, Karma layer shields onto their carries - shield-cutting turns those into free damage.',
    }]],
    ['one shielder', 'Lux', { shielders: ['Lulu'] }, []],
    ['two shielders for a marksman, whose kit has no shield breaker', 'Jinx', { shielders: ['Lulu', 'Karma'] }, []],
    ['two suppressors for a marksman', 'Jinx', { suppression: ['Malzahar', 'Warwick'] }, [{
      id: 'qss', severity: 2, title: 'Cleanse their lockdown', items: ['Quicksilver Sash', 'Mercurial Scimitar'],
      reason: 'Malzahar and Warwick suppress through tenacity - only a cleanse active removes it.',
    }]],
    ['a suppressor for a tank, whose kit has no cleanse', 'Malphite', { suppression: ['Skarner'] }, []],
    ['a suppressor for an enchanter', 'Nami', { suppression: ['Skarner'] }, []],
  ])('%s', (_, me, fields, expected) => {
    const recs = recommend(me, composition(fields));
    expect(recs.filter((r) => r.id === 'antishield' || r.id === 'qss')).toEqual(expected);
  });
});

describe('threat', () => {
  test.each<[string, string, string[], Recommendation | undefined]>([
    ['a mage against a physical assassin', 'Lux', ['Zed', 'Evelynn'], {
      id: 'threat', severity: 2, title: 'Survive Zed', items: ["Seeker's Armguard", "Zhonya's Hourglass"], bucket: 'adburst',
      reason: 'Zed and Evelynn will look for you - one defensive item keeps you dealing damage.',
    }],
    ['a mage against a magic assassin', 'Lux', ['Evelynn'], {
      id: 'threat', severity: 2, title: 'Survive Evelynn', items: ["Banshee's Veil"], bucket: 'ap',
      reason: 'Evelynn will look for you - one defensive item keeps you dealing damage.',
    }],
    ['an assassin the catalogue lacks counts as even, so physical', 'Jinx', ['Nobody'], {
      id: 'threat', severity: 2, title: 'Survive Nobody', items: ['Guardian Angel'], bucket: 'adburst',
      reason: 'Nobody will look for you - one defensive item keeps you dealing damage.',
    }],
    ['an assassin against an assassin', 'Zed', ['Zed'], {
      id: 'threat', severity: 2, title: 'Survive Zed', items: ["Death's Dance", 'Guardian Angel'], bucket: 'adburst',
      reason: 'Zed will look for you - one defensive item keeps you dealing damage.',
    }],
    ['nothing for a fighter', 'Garen', ['Zed'], undefined],
    ['nothing for a tank', 'Malphite', ['Zed'], undefined],
    ['nothing without assassins', 'Lux', [], undefined],
  ])('fallback: %s', (_, me, assassins, expected) => {
    expect(rule(recommend(me, composition({ assassins })), 'threat')).toEqual(expected);
  });

  test('a given threat record is passed through unchanged in place of the fallback', () => {
    const given: Recommendation = deepFrozen({
      id: 'threat', severity: 3, title: 'Survive Jinx', items: ['Guardian Angel'],
      reason: 'Jinx: AD sustained - killed you x2.', buckets: ['diedToAD2', 'fedAD', 'adburst'], slot: 2,
    });
    const recs = recommend('Garen', composition({ assassins: ['Zed'] }), quietContext(), given);
    expect(recs.filter((r) => r.id === 'threat')).toEqual([given]);
    expect(rule(recs, 'threat')).toBe(given);
  });
});

describe('resist plan', () => {
  test.each<[string, Partial<CompositionProfile>, Partial<Recommendation>]>([
    ['half magic, two hard-CC: sustained', { magic: 0.5, phys: 0.5, hardCC: ['Leona', 'Rell'] }, {
      severity: 2, title: 'MR plan', items: ['Force of Nature', 'Spirit Visage'],
      reason: '50% magic damage - stacking MR beats burst shields against sustained AP.',
    }],
    ['half magic, three hard-CC: burst', { magic: 0.5, phys: 0.5, hardCC: cc3 }, {
      severity: 2, title: 'MR plan', items: ['Kaenic Rookern'],
      reason: '50% magic damage - a magic shield item blunts their burst.',
    }],
    ['physical share of 0.55', { magic: 0.45, phys: 0.55 }, {
      severity: 2, title: 'Armor plan', items: ['Frozen Heart', "Randuin's Omen"],
      reason: '55% physical - attack-speed and crit reduction is worth more than raw armor against their carries.',
    }],
    ['mixed damage', { magic: 0.46, phys: 0.54 }, {
      severity: 1, title: 'Mixed damage plan', items: ["Jak'Sho, The Protean"],
      reason: 'Their damage is mixed - hybrid resists plus health scale best.',
    }],
  ])('for a tank: %s', (_, fields, expected) => {
    expect(rule(recommend('Malphite', composition(fields)), 'resists')).toEqual({ id: 'resists', ...expected });
  });

  test.each(['Lux', 'Garen', 'Nami'])('never for %s', (me) => {
    expect(rule(recommend(me, composition({ magic: 0.9, phys: 0.1 })), 'resists')).toBeUndefined();
  });
});

describe('the whole list', () => {
  test('severity 3 first, then 2, then 1, each keeping rule order', () => {
    const profile = composition({
      magic: 0.3, phys: 0.7, healers1: ['Soraka'], shielders: ['Lulu', 'Karma'],
      assassins: ['Zed'], suppression: ['Malzahar'], tanks: ['Ornn'],
    });
    const ctx = quietContext({ mrStackers: [resists('Ornn', 120, 80)] });
    const recs = recommend('Lux', profile, ctx);
    expect(recs.map((r) => [r.id, r.severity])).toEqual([
      ['antiheal', 3], ['pen', 3], ['antishield', 2], ['threat', 2], ['qss', 2], ['boots', 1],
    ]);
  });

  test('a tank in a quiet game gets its boots and resist plan only', () => {
    const recs = recommend('Malphite', composition({ magic: 0.6, phys: 0.4 }), quietContext());
    expect(recs.map((r) => [r.id, r.severity])).toEqual([['boots', 2], ['resists', 2]]);
  });

  test('inputs are left as they were', () => {
    const profile = deepFrozen(composition({ healers2: ['Fiora', 'Sylas'], tanks: ['Ornn', 'Sion'], assassins: ['Zed'] }));
    const ctx = deepFrozen(quietContext({ armorStackers: [resists('B', 100, 50), resists('A', 200, 60)], enemyLifestealCount: 2 }));
    const recs = recommend('Jinx', profile, ctx);
    expect(recs.map((r) => r.id)).toEqual(['antiheal', 'pen', 'boots', 'threat']);
    expect(rule(recs, 'pen')?.reason).toMatch(/^B ~100, A ~200 armor/);
  });
});
