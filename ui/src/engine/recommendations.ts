// Counter-item advice for the player's champion against the enemy composition.
// Pure: every call starts from an empty list.
import { findChampion, type Champion, type StaticData } from '../data/catalogue';
import { championClass, classCounterItems, damageSplit, type ChampionClass, type CounterKit } from '../data/knowledge';
import { percentText, roundHalfUp, withoutFloatNoise } from '../data/numbers';
import type { CompositionProfile } from '../data/census';
import { heavyStackerBonusMin, type GameContext, type ResistEstimate } from './live-context';

// The texts' rounding lives with the other number helpers; tests and views read it from here too.
export { percentText, roundHalfUp };

export type RecommendationId =
  | 'boots'
  | 'antiheal'
  | 'pen'
  | 'antishield'
  | 'threat'
  | 'qss'
  | 'resists';

export type Severity = 1 | 2 | 3;

/** One counter recommendation: candidate items in order of preference, and why. */
export interface Recommendation {
  readonly id: RecommendationId;
  /** 3 is the most urgent. */
  readonly severity: Severity;
  readonly title: string;
  /** Item names as the catalogue spells them; never empty. */
  readonly items: readonly string[];
  readonly reason: string;
  /** The statistics bucket that backs the items. */
  readonly bucket?: string | undefined;
  /** Only on the threat record: its buckets, read instead of `bucket`. */
  readonly buckets?: readonly string[] | undefined;
  /** Only on the threat record: the build slot at which to answer the threat. */
  readonly slot?: number | undefined;
}

/** What every rule reads: the player, their class kit and the enemy composition. */
interface RuleInput {
  readonly S: StaticData;
  readonly cls: ChampionClass;
  readonly kit: CounterKit;
  readonly enemy: CompositionProfile;
  /** Absent before the game: the rules that need live facts stay silent. */
  readonly ctx: GameContext | undefined;
  readonly threat: Recommendation | undefined;
  /** The enemy's magic and physical shares as the texts show them. */
  readonly magic: string;
  readonly phys: string;
}

type Rule = (input: RuleInput) => Recommendation | undefined;

/** Magic share from which magic-resist boots win over the other boots. */
export const magicBootsShare = 0.45;
/** Hard-CC champions from which tenacity boots win whatever the damage split. */
export const hardCCBootsCount = 3;
/** Physical share from which armor boots win, and a tank's armor plan applies. */
const physicalShare = 0.55;
/** Magic share from which a tank plans magic resist. */
const tankMagicShare = 0.5;
/** At most this many hard-CC champions count as sustained magic damage for a tank. */
const sustainedMagicMaxHardCC = 2;
/** Enemies with lifesteal items from which anti-heal moves up one severity. */
const lifestealHeavyCount = 2;
/** Enemy shielders from which a shield breaker pays. */
const shieldBreakerShielders = 2;
/** Enemy tanks from which percent penetration is planned. */
export const penetrationTanks = 2;
/** Resist stackers from which percent penetration is urgent. */
const penetrationStackers = 2;

/** The rules, in the order in which equal severities are listed. */
const rules: readonly Rule[] = [
  bootsRule,
  antiHealRule,
  penetrationRule,
  shieldBreakerRule,
  threatRule,
  cleanseRule,
  resistPlanRule,
];

/**
 * The counter recommendations for `me` against `enemy`, most urgent first (stable, so equal
 * severities keep rule order: boots, anti-heal, penetration, shield breaker, threat, cleanse,
 * resist plan). Without a context (before the game) the rules that need live facts stay silent.
 * A given threat record is passed through unchanged and replaces the assassin fallback.
 */
export function buildRecommendations(
  S: StaticData,
  me: Champion,
  enemy: CompositionProfile,
  ctx: GameContext | undefined,
  threat: Recommendation | undefined,
): Recommendation[] {
  const cls = championClass(me);
  const input: RuleInput = {
    S,
    cls,
    kit: classCounterItems[cls],
    enemy,
    ctx,
    threat,
    magic: percentText(enemy.magic),
    phys: percentText(enemy.phys),
  };
  const recs: Recommendation[] = [];
  for (const rule of rules) {
    const rec = rule(input);
    if (rec && rec.items.length > 0) recs.push(rec);
  }
  // Array.prototype.sort is stable: equal severities keep rule order.
  return recs.sort((a, b) => b.severity - a.severity);
}

function usesMagic(cls: ChampionClass): boolean {
  return cls === 'mage' || cls === 'enchanter';
}

/** Classes that an assassin can kill before they act. */
export function isFragile(cls: ChampionClass): boolean {
  return cls === 'mage' || cls === 'marksman' || cls === 'enchanter' || cls === 'assassin';
}

function bootsRule({ kit, enemy, magic, phys }: RuleInput): Recommendation {
  if (atLeast(enemy.magic, magicBootsShare) || enemy.hardCC.length >= hardCCBootsCount) {
    return {
      id: 'boots',
      severity: 2,
      title: 'Boots',
      items: listOf(kit.bootsVsMagicCC),
      reason:
        `${magic} of their damage is magic and they run ${enemy.hardCC.length} hard-CC champs ` +
        `(${enemy.hardCC.slice(0, 3).join(', ')}) - MR plus tenacity beats raw stats here.`,
      bucket: 'ap',
    };
  }
  if (atLeast(enemy.phys, physicalShare)) {
    return {
      id: 'boots',
      severity: 1,
      title: 'Boots',
      items: listOf(kit.bootsVsAA),
      reason: `${phys} of their damage is physical - armor boots blunt their autoattackers.`,
    };
  }
  return {
    id: 'boots',
    severity: 1,
    title: 'Boots',
    items: listOf(kit.bootsDefault),
    reason: 'No strong lean in their comp - default boots are fine.',
  };
}

function antiHealRule({ kit, enemy, ctx }: RuleInput): Recommendation | undefined {
  const lifestealHeavy = !!ctx && ctx.enemyLifestealCount >= lifestealHeavyCount;
  let healLevel = antiHealLevel(enemy);
  if (lifestealHeavy && healLevel > 0 && healLevel < 3) healLevel += 1;
  if (healLevel === 0) return undefined;
  if (ctx?.allyGW) {
    return {
      id: 'antiheal',
      severity: 1,
      title: 'Anti-heal covered',
      items: [ctx.allyGW],
      reason:
        `An ally already has ${ctx.allyGW} - Grievous Wounds does not stack, ` +
        'so keep your slots for damage unless they die first.',
    };
  }
  const healers = [...enemy.healers1, ...enemy.healers2];
  const lifestealNote = lifestealHeavy ? ' They are also stacking lifesteal items.' : '';
  const subject =
    healers.length === 1
      ? `${healers.join(', ')} is a major healing source.`
      : `${healers.join(', ')} are major healing sources.`;
  return {
    id: 'antiheal',
    severity: healLevel as Severity,
    title: 'Anti-heal',
    items: listOf(kit.antiheal),
    reason: `${subject} Grab the component early, complete it by item 3.${lifestealNote}`,
    bucket: 'heal',
  };
}

function shieldBreakerRule({ kit, enemy }: RuleInput): Recommendation | undefined {
  if (enemy.shielders.length < shieldBreakerShielders) return undefined;
  return {
    id: 'antishield',
    severity: 2,
    title: 'Shield breaker',
    items: listOf(kit.antishield),
    reason:
      `${enemy.shielders.join(', ')} layer shields onto their carries - ` +
      'shield-cutting turns those into free damage.',
  };
}

/** The ranked threat's record when there is one, else a guard against their first assassin. */
function threatRule({ S, cls, kit, enemy, threat }: RuleInput): Recommendation | undefined {
  if (threat) return threat;
  if (enemy.assassins.length === 0 || !isFragile(cls)) return undefined;
  const first = enemy.assassins[0] ?? '';
  const champ = findChampion(S, first);
  const split = champ ? damageSplit(champ) : { phys: 0.5, magic: 0.5 };
  const physical = split.phys >= split.magic;
  return {
    id: 'threat',
    severity: 2,
    title: `Survive ${first}`,
    items: listOf(physical ? kit.vsPhysBurst : kit.vsMagicBurst),
    reason:
      `${enemy.assassins.join(' and ')} will look for you - ` +
      'one defensive item keeps you dealing damage.',
    bucket: physical ? 'adburst' : 'ap',
  };
}

function cleanseRule({ kit, enemy }: RuleInput): Recommendation | undefined {
  if (enemy.suppression.length === 0) return undefined;
  return {
    id: 'qss',
    severity: 2,
    title: 'Cleanse their lockdown',
    items: listOf(kit.qss),
    reason:
      `${enemy.suppression.join(' and ')} suppress through tenacity - ` +
      'only a cleanse active removes it.',
  };
}

function antiHealLevel(enemy: CompositionProfile): number {
  if (enemy.healers1.length >= 1) return 3;
  if (enemy.healers2.length >= 2) return 2;
  if (enemy.healers2.length === 1) return 1;
  return 0;
}

function penetrationRule({ cls, kit, enemy, ctx }: RuleInput): Recommendation | undefined {
  const magicUser = usesMagic(cls);
  const items = listOf(kit.antitank);
  const stackers: readonly ResistEstimate[] = ctx
    ? magicUser
      ? ctx.mrStackers
      : ctx.armorStackers
    : [];
  const bonusOf = (r: ResistEstimate): number => (magicUser ? r.bonusMR : r.bonusArmor);
  const totalOf = (r: ResistEstimate): number => (magicUser ? r.mr : r.armor);
  const resist = magicUser ? 'magic resist' : 'armor';

  if (stackers.length >= penetrationStackers || stackers.some((r) => bonusOf(r) >= heavyStackerBonusMin)) {
    const stackerList = stackers
      .slice(0, 3)
      .map((r) => `${r.champ} ~${roundHalfUp(totalOf(r))}`)
      .join(', ');
    return {
      id: 'pen',
      severity: 3,
      title: `They are stacking ${resist}`,
      items,
      reason:
        `${stackerList} ${resist} from items - ` +
        'percent penetration turns that gold into wasted stats.',
      bucket: 'tanks',
    };
  }
  if (enemy.tanks.length >= penetrationTanks) {
    return {
      id: 'pen',
      severity: 2,
      title: 'Penetration vs their frontline',
      items,
      reason:
        `${enemy.tanks.join(' and ')} will stack resists - ` +
        'plan percent pen as your 3rd/4th item.',
      bucket: 'tanks',
    };
  }
  return undefined;
}

function resistPlanRule({ cls, kit, enemy, magic, phys }: RuleInput): Recommendation | undefined {
  if (cls !== 'tank') return undefined;
  if (atLeast(enemy.magic, tankMagicShare)) {
    const sustained = enemy.hardCC.length <= sustainedMagicMaxHardCC;
    return {
      id: 'resists',
      severity: 2,
      title: 'MR plan',
      items: listOf(sustained ? kit.vsSustainedMagic : kit.vsMagicBurst),
      reason: sustained
        ? `${magic} magic damage - stacking MR beats burst shields against sustained AP.`
        : `${magic} magic damage - a magic shield item blunts their burst.`,
    };
  }
  const armorItems = listOf(kit.vsAA);
  if (atLeast(enemy.phys, physicalShare) && armorItems.length > 0) {
    return {
      id: 'resists',
      severity: 2,
      title: 'Armor plan',
      items: armorItems,
      reason:
        `${phys} physical - attack-speed and crit reduction is worth more than raw armor ` +
        'against their carries.',
    };
  }
  return {
    id: 'resists',
    severity: 1,
    title: 'Mixed damage plan',
    items: ["Jak'Sho, The Protean"],
    reason: 'Their damage is mixed - hybrid resists plus health scale best.',
  };
}

/** A kit's list field or its one boots name, as a list; a field the kit lacks is empty. */
function listOf(field: string | readonly string[] | undefined): readonly string[] {
  if (field === undefined) return [];
  return typeof field === 'string' ? [field] : field;
}

/**
 * Whether a damage share reaches a threshold. The census divides sums of splits, so a team whose
 * shares are exactly 0.45 magic and 0.55 physical comes out as 0.44999999999999996; without the
 * noise the rule agrees with the "45%" its text shows.
 */
function atLeast(share: number, threshold: number): boolean {
  return withoutFloatNoise(share) >= threshold;
}
