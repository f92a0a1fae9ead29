// Which enemy is the biggest threat to the player, what kind of threat it is, at which item of the
// build to answer it, and with what. Pure: every function builds new records from its inputs.
import type { Champion } from '../data/catalogue';
import {
  damageSplit,
  hardCcChampions,
  suppressors,
  sustainedMages,
  threatResponseItems,
  type ChampionClass,
  type ThreatProfile,
} from '../data/knowledge';
import { roundHalfUp, withoutFloatNoise } from '../data/numbers';
import type { Recommendation } from './recommendations';

export type { ThreatProfile } from '../data/knowledge';

/** How each threat profile is named on screen. */
export const profileLabels: Readonly<Record<ThreatProfile, string>> = {
  adburst: 'AD burst',
  addps: 'AD sustained',
  apburst: 'AP burst',
  apdps: 'AP sustained',
  cc: 'Lockdown / CC',
  frontline: 'Frontline',
};

/** How much each profile weighs in the ranking score: burst kills fragile players fastest. */
export const profileWeights: Readonly<Record<ThreatProfile, number>> = {
  adburst: 1.3,
  addps: 1.2,
  apburst: 1.3,
  apdps: 1.1,
  cc: 1.0,
  frontline: 0.8,
};

/**
 * Gold above the enemy team's median worth from which a threat counts as fed; the fed part of
 * the score is also counted in units of this size.
 */
export const fedGoldLead = 1500;

/** The build slot at which each class answers the top threat when nothing pulls it either way. */
export const baseResponseSlot: Readonly<Record<ChampionClass, number>> = {
  marksman: 3,
  mage: 3,
  assassin: 3,
  fighter: 2,
  tank: 2,
  enchanter: 3,
};

/** One enemy whose champion is known, in the order of the enemy team panel. */
export interface ThreatCandidate {
  readonly champ: Champion;
  /** The enemy player's display name; the ranking does not read it. */
  readonly name: string;
  /** The enemy's position ("JUNGLE" matters); empty before the game. */
  readonly position: string;
  readonly kills: number;
  readonly deaths: number;
  readonly assists: number;
  /** Total catalogue gold of the enemy's items; 0 before the game. */
  readonly itemGold: number;
  /** How often this champion killed the player; 0 before the game. */
  readonly killedMe: number;
  /** The enemy plays the player's own (non-empty) position. */
  readonly isLaneOpp: boolean;
}

export interface Threat {
  readonly champ: Champion;
  /** The champion's name, not the player's. */
  readonly name: string;
  readonly profile: ThreatProfile;
  readonly score: number;
  /** The enemy's worth minus the enemy team's median worth, in gold. */
  readonly fedness: number;
  /** 1 to 3: how much the enemy concerns the player personally. */
  readonly relevance: number;
  /** Fed by at least `fedGoldLead`, or killed the player at least twice. */
  readonly personLevel: boolean;
  /** Pinned by the user. */
  readonly manual: boolean;
  readonly kills: number;
  readonly deaths: number;
  readonly killedMe: number;
  readonly reasons: readonly string[];
}

/** The facts of a running game that move the response slot, for the top threat. */
export interface TimingInput {
  readonly cls: ChampionClass;
  readonly threat: Threat;
  /** The enemy team has at least 3 more kills. */
  readonly behind: boolean;
  /** The player's team has at least 3 more kills. */
  readonly ahead: boolean;
  readonly myKills: number;
  readonly myDeaths: number;
  readonly iAmTopGold: boolean;
  /** The player's unspent gold. */
  readonly gold: number;
  /** The price of the response item. */
  readonly itemGold: number;
  /** Share of defensive next buys in the statistics for this champion and death bucket. */
  readonly defRate?: number | undefined;
}

export interface ThreatTiming {
  /** 1 to 4: the place in the six-item build, owned completed items included. */
  readonly slot: number;
  /** Buy the response item's component on this trip to the shop. */
  readonly componentNow: boolean;
  readonly earlier: readonly string[];
  readonly later: readonly string[];
}

/** Sorts a champion into a threat profile by its lockdown, tags and damage lean. */
export function threatProfileOf(champ: Champion): ThreatProfile {
  const split = damageSplit(champ);
  const leansPhysical = split.phys >= split.magic;
  const tagged = (tag: string): boolean => champ.tags.includes(tag);
  if (suppressors.includes(champ.name)) return 'cc';
  if (tagged('Support') && hardCcChampions.includes(champ.name)) return 'cc';
  if (tagged('Tank')) return 'frontline';
  if (tagged('Assassin')) return leansPhysical ? 'adburst' : 'apburst';
  if (tagged('Marksman')) return 'addps';
  if (tagged('Mage')) return sustainedMages.includes(champ.name) ? 'apdps' : 'apburst';
  if (tagged('Fighter')) return leansPhysical ? 'addps' : 'apdps';
  return leansPhysical ? 'addps' : 'apburst';
}

/** The median of a list; 0 for an empty list, the mean of the middle pair for an even count. */
export function median(values: readonly number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  const upper = sorted[mid] as number;
  return sorted.length % 2 === 1 ? upper : ((sorted[mid - 1] as number) + upper) / 2;
}

const pinnedReason = 'pinned by you';

/**
 * Ranks the enemies, biggest threat first: relevance to the player, times how far ahead of its
 * own team the enemy is (in units of `fedGoldLead`, at least 1), times the profile's weight.
 * Equal scores put more kills first, then keep the panel order. A pinned champion id moves
 * that threat to the front, marked manual, with its score unchanged.
 */
export function rankThreats(
  candidates: readonly ThreatCandidate[],
  pinnedChampionId?: string | undefined,
): Threat[] {
  const worths = candidates.map((c) => c.itemGold + c.kills * 300 + c.assists * 150);
  const reference = median(worths);
  const threats = candidates.map((c, i) => threatOf(c, (worths[i] as number) - reference));
  threats.sort((a, b) => b.score - a.score || b.kills - a.kills);

  if (pinnedChampionId === undefined) return threats;
  const pinnedAt = threats.findIndex((t) => t.champ.id === pinnedChampionId);
  if (pinnedAt < 0) return threats;
  const pinned = threats[pinnedAt] as Threat;
  const rest = threats.filter((_, i) => i !== pinnedAt);
  return [{ ...pinned, manual: true, reasons: [pinnedReason, ...pinned.reasons] }, ...rest];
}

function threatOf(c: ThreatCandidate, fedness: number): Threat {
  const isJungler = c.position === 'JUNGLE';
  const relevance = c.killedMe >= 2 ? 3 : c.killedMe === 1 || c.isLaneOpp || isJungler ? 2 : 1;
  const profile = threatProfileOf(c.champ);
  const fed = fedness >= fedGoldLead;
  const reasons: string[] = [];
  if (c.killedMe >= 2) reasons.push(`killed you x${c.killedMe}`);
  else if (c.killedMe === 1) reasons.push('killed you once');
  if (fed) reasons.push(`~${roundToHundred(fedness)} gold ahead of their team`);
  if (c.isLaneOpp) reasons.push('your lane');
  else if (isJungler) reasons.push('their jungler');
  if (c.kills >= 4) reasons.push(`${c.kills}/${c.deaths}`);
  return {
    champ: c.champ,
    name: c.champ.name,
    profile,
    score: withoutFloatNoise(relevance * Math.max(1, fedness / fedGoldLead) * profileWeights[profile]),
    fedness,
    relevance,
    personLevel: fed || c.killedMe >= 2,
    manual: false,
    kills: c.kills,
    deaths: c.deaths,
    killedMe: c.killedMe,
    reasons,
  };
}

// Halves round upward, so 1550 reads "1600" and 1549 "1500".
function roundToHundred(gold: number): number {
  return roundHalfUp(gold / 100) * 100;
}

/** Below this share of defensive next buys, high-rank players keep building damage instead. */
const lowDefensiveRate = 0.15;

/**
 * Picks the build slot at which to answer the top threat. Three or more pressing reasons pull
 * it one earlier (and ask for the component now when the gold falls short); a comfortable lead
 * with none pushes it one later; statistics showing that high-rank players rarely go defensive
 * hold an unpinned threat's answer back to the third item.
 */
export function responseTiming(input: TimingInput): ThreatTiming {
  const { threat } = input;
  const earlier: string[] = [];
  if (threat.killedMe >= 2) earlier.push('they keep killing you');
  if (input.behind) earlier.push('your team is behind');
  if (threat.fedness >= fedGoldLead && threat.relevance >= 2) earlier.push('a fed threat is on you');
  if (input.myDeaths >= 3 && input.myDeaths > input.myKills) earlier.push('you are dying more than you kill');
  if (threat.manual) earlier.push(pinnedReason);

  const later: string[] = [];
  if (input.ahead && input.myDeaths <= 1 && !input.iAmTopGold) later.push('you are ahead and not dying');

  let slot = baseResponseSlot[input.cls];
  const urgent = earlier.length >= 3;
  if (urgent) slot = Math.max(1, slot - 1);
  else if (later.length > 0 && earlier.length === 0) slot = Math.min(4, slot + 1);

  const lowDefensive = input.defRate !== undefined && input.defRate < lowDefensiveRate && !threat.manual;
  if (lowDefensive && slot < 3) {
    slot = 3;
    later.push('Diamond+ rarely go defensive here');
  }

  return { slot, componentNow: urgent && !lowDefensive && input.gold < input.itemGold, earlier, later };
}

/** The statistics bucket of deaths to this kind of threat, if it has one. */
export function deathBucketOf(profile: ThreatProfile): string | undefined {
  switch (profile) {
    case 'adburst':
    case 'addps':
      return 'diedToAD2';
    case 'apburst':
    case 'apdps':
      return 'diedToAP2';
    default:
      return undefined;
  }
}

/** The statistics buckets whose numbers back the answer to this kind of threat. */
export function threatBuckets(profile: ThreatProfile): string[] {
  switch (profile) {
    case 'adburst':
    case 'addps':
      return ['diedToAD2', 'fedAD', 'adburst'];
    case 'apburst':
    case 'apdps':
      return ['diedToAP2', 'fedAP', 'ap'];
    case 'frontline':
      return ['tanks'];
    case 'cc':
      return [];
  }
}

/** The items that answer a threat profile for the player's class, in order of preference. */
export function responseItemsFor(cls: ChampionClass, profile: ThreatProfile): string[] {
  return [...(threatResponseItems[profile][cls])];
}

/**
 * The "threat" recommendation for the top threat, or undefined when the class has no answer to
 * its profile. With a timing, the reason ends with the target slot and why it moved.
 */
export function threatRecommendation(
  cls: ChampionClass,
  threat: Threat,
  timing?: ThreatTiming | undefined,
): Recommendation | undefined {
  const items = responseItemsFor(cls, threat.profile);
  if (items.length === 0) return undefined;
  const pressing = threat.personLevel || threat.manual;

  let reason = `${threat.name}: ${[profileLabels[threat.profile], ...threat.reasons].join(' - ')}.`;
  if (!pressing) reason += ' Not far ahead yet - the comp-level items come first; this is who to watch.';
  if (timing) {
    const component = timing.componentNow ? ' - grab the component this back' : '';
    const why = [...timing.earlier, ...timing.later];
    reason += ` Target slot ${timing.slot}${component}${why.length > 0 ? ` (${why.join(', ')})` : ''}.`;
  }

  return {
    id: 'threat',
    severity: pressing ? 3 : 2,
    title: `${threat.profile === 'frontline' ? 'Break' : 'Survive'} ${threat.name}`,
    items,
    reason,
    buckets: threatBuckets(threat.profile),
    ...(timing ? { slot: timing.slot } : {}),
  };
}
