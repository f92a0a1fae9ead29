// Counter-item advice for the player's champion against the enemy composition.
// Pure: every call starts from an empty list.
import { findChampion, type Champion, type StaticData } from '../data/catalogue';
import { championClass, classCounterItems, damageSplit, type CounterKit } from '../data/knowledge';
import type { CompositionProfile } from '../data/census';
import { heavyStackerBonusMin, type GameContext, type ResistEstimate } from './live-context';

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
  const kit = classCounterItems[cls];
  const magicUser = cls === 'mage' || cls === 'enchanter';
  const fragile = cls === 'mage' || cls === 'marksman' || cls === 'enchanter' || cls === 'assassin';
  const magic = percentText(enemy.magic);
  const phys = percentText(enemy.phys);

  const recs: Recommendation[] = [];
  const add = (rec: Recommendation | undefined): void => {
    if (rec && rec.items.length > 0) recs.push(rec);
  };

  // Boots
  if (atLeast(enemy.magic, 0.45) || enemy.hardCC.length >= 3) {
    add({
      id: 'boots',
      severity: 2,
      title: 'Boots',
      items: listOf(kit.bootsVsMagicCC),
      reason:
        `${magic} of their damage is magic and they run ${enemy.hardCC.length} hard-CC champs ` +
        `(${enemy.hardCC.slice(0, 3).join(', ')}) - MR plus tenacity beats raw stats here.`,
      bucket: 'ap',
    });
  } else if (atLeast(enemy.phys, 0.55)) {
    add({
      id: 'boots',
      severity: 1,
      title: 'Boots',
      items: listOf(kit.bootsVsAA),
      reason: `${phys} of their damage is physical - armor boots blunt their autoattackers.`,
    });
  } else {
    add({
      id: 'boots',
      severity: 1,
      title: 'Boots',
      items: listOf(kit.bootsDefault),
      reason: 'No strong lean in their comp - default boots are fine.',
    });
  }

  // Anti-heal
  const lifestealHeavy = !!ctx && ctx.enemyLifestealCount >= 2;
  let healLevel = antiHealLevel(enemy);
  if (lifestealHeavy && healLevel > 0 && healLevel < 3) healLevel += 1;
  if (healLevel > 0) {
    if (ctx?.allyGW) {
      add({
        id: 'antiheal',
        severity: 1,
        title: 'Anti-heal covered',
        items: [ctx.allyGW],
        reason:
          `An ally already has ${ctx.allyGW} - Grievous Wounds does not stack, ` +
          'so keep your slots for damage unless they die first.',
      });
    } else {
      const healers = [...enemy.healers1, ...enemy.healers2];
      const lifestealNote = lifestealHeavy ? ' They are also stacking lifesteal items.' : '';
      const subject =
        healers.length === 1
          ? `${healers.join(', ')} is a major healing source.`
          : `${healers.join(', ')} are major healing sources.`;
      add({
        id: 'antiheal',
        severity: healLevel as Severity,
        title: 'Anti-heal',
        items: listOf(kit.antiheal),
        reason: `${subject} Grab the component early, complete it by item 3.${lifestealNote}`,
        bucket: 'heal',
      });
    }
  }

  // Penetration
  add(penetrationRecommendation(enemy, ctx, magicUser, listOf(kit.antitank)));

  // Shield breaker
  if (enemy.shielders.length >= 2) {
    add({
      id: 'antishield',
      severity: 2,
      title: 'Shield breaker',
      items: listOf(kit.antishield),
      reason:
        `${enemy.shielders.join(', ')} layer shields onto their carries - ` +
        'shield-cutting turns those into free damage.',
    });
  }

  // Threat
  if (threat) {
    add(threat);
  } else if (enemy.assassins.length > 0 && fragile) {
    const first = enemy.assassins[0] ?? '';
    const champ = findChampion(S, first);
    const split = champ ? damageSplit(champ) : { phys: 0.5, magic: 0.5 };
    const physical = split.phys >= split.magic;
    add({
      id: 'threat',
      severity: 2,
      title: `Survive ${first}`,
      items: listOf(physical ? kit.vsPhysBurst : kit.vsMagicBurst),
      reason:
        `${enemy.assassins.join(' and ')} will look for you - ` +
        'one defensive item keeps you dealing damage.',
      bucket: physical ? 'adburst' : 'ap',
    });
  }

  // Cleanse
  if (enemy.suppression.length > 0) {
    add({
      id: 'qss',
      severity: 2,
      title: 'Cleanse their lockdown',
      items: listOf(kit.qss),
      reason:
        `${enemy.suppression.join(' and ')} suppress through tenacity - ` +
        'only a cleanse active removes it.',
    });
  }

  // Resist plan
  if (cls === 'tank') add(resistPlanRecommendation(enemy, kit, magic, phys));

  // Array.prototype.sort is stable: equal severities keep rule order.
  return recs.sort((a, b) => b.severity - a.severity);
}

function antiHealLevel(enemy: CompositionProfile): number {
  if (enemy.healers1.length >= 1) return 3;
  if (enemy.healers2.length >= 2) return 2;
  if (enemy.healers2.length === 1) return 1;
  return 0;
}

function penetrationRecommendation(
  enemy: CompositionProfile,
  ctx: GameContext | undefined,
  magicUser: boolean,
  items: readonly string[],
): Recommendation | undefined {
  const stackers: readonly ResistEstimate[] = ctx
    ? magicUser
      ? ctx.mrStackers
      : ctx.armorStackers
    : [];
  const bonusOf = (r: ResistEstimate): number => (magicUser ? r.bonusMR : r.bonusArmor);
  const totalOf = (r: ResistEstimate): number => (magicUser ? r.mr : r.armor);
  const resist = magicUser ? 'magic resist' : 'armor';

  if (stackers.length >= 2 || stackers.some((r) => bonusOf(r) >= heavyStackerBonusMin)) {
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
  if (enemy.tanks.length >= 2) {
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

function resistPlanRecommendation(
  enemy: CompositionProfile,
  kit: CounterKit,
  magic: string,
  phys: string,
): Recommendation {
  if (atLeast(enemy.magic, 0.5)) {
    const sustained = enemy.hardCC.length <= 2;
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
  if (atLeast(enemy.phys, 0.55) && armorItems.length > 0) {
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

/** A share (0 to 1) as whole-percent text, halves rounded upward: 0.45 gives "45%". */
export function percentText(share: number): string {
  return `${roundHalfUp(share * 100)}%`;
}

/**
 * Rounds to a whole number, halves upward. Float noise is dropped first, so that a value meant
 * as an exact half (0.285 × 100 = 28.499999999999996) rounds as the half it stands for.
 */
export function roundHalfUp(value: number): number {
  return Math.floor(withoutFloatNoise(value) + 0.5);
}

/**
 * Whether a damage share reaches a threshold. The census divides sums of splits, so a team whose
 * shares are exactly 0.45 magic and 0.55 physical comes out as 0.44999999999999996; without the
 * noise the rule agrees with the "45%" its text shows.
 */
function atLeast(share: number, threshold: number): boolean {
  return withoutFloatNoise(share) >= threshold;
}

function withoutFloatNoise(value: number): number {
  return Number(value.toPrecision(12));
}
