// The analysis chain that every poll runs: context -> census -> threats -> timing ->
// recommendations -> plan, for a live game, and the same without the live facts for champion
// select. The controller, the tests and the engine benchmark all run this one chain.
import { findChampion, findItem, type Champion, type StaticData } from '../data/catalogue';
import { profileComposition, type CompositionProfile } from '../data/census';
import { championClass, type ChampionClass } from '../data/knowledge';
import { MetaStore, type Clock } from '../data/meta-store';
import { buildGameContext, playerDisplayName, type GameContext } from './live-context';
import type { LiveItem, LivePlayer, LiveScores, LiveSnapshot } from '../data/game-interfaces';
import { emptyPlanMemory, planBuild, rememberPlan, type BuildPlan, type PlanMemory } from './planner';
import { buildRecommendations, type Recommendation } from './recommendations';
import {
  deathBucketOf,
  rankThreats,
  responseTiming,
  threatRecommendation,
  type Threat,
  type ThreatCandidate,
  type ThreatTiming,
} from './threats';

/** The position keys, in the order team rows are listed. */
export const positionOrder: readonly string[] = ['TOP', 'JUNGLE', 'MIDDLE', 'BOTTOM', 'UTILITY'];
/** The rank of a missing or unknown position: after every known one. */
const unknownPositionRank = 99;
/** A kill lead, either way, from which a team counts as ahead (or behind). */
export const killLeadMin = 3;
/** The threat item's price when the threat has no priced answer. */
export const defaultThreatItemGold = 3000;

/** One enemy as the ranking sees it: a team row or a live player reduced to what is ranked. */
export interface EnemyEntry {
  readonly champ?: Champion | undefined;
  readonly name: string;
  readonly position?: string | undefined;
  readonly scores?: Partial<LiveScores> | undefined;
  readonly items: readonly LiveItem[];
  readonly isLaneOpp: boolean;
}

/** What an analysis reads besides the game: the statistics, and what a poll carries from one analysis to the next. */
export interface AnalysisOptions {
  readonly meta?: MetaStore | undefined;
  readonly memory?: PlanMemory | undefined;
}

/** The counter advice and the plan, and the plan memory after it; the same fields before and during the game. */
export interface AdviceAnalysis {
  readonly me: Champion | undefined;
  readonly cls: ChampionClass | undefined;
  readonly prof: CompositionProfile;
  readonly threats: readonly Threat[];
  readonly threatRec: Recommendation | undefined;
  readonly recs: readonly Recommendation[];
  readonly plan: BuildPlan | undefined;
  readonly memory: PlanMemory;
}

export interface LiveAnalysis extends AdviceAnalysis {
  readonly ctx: GameContext;
  readonly behind: boolean;
  readonly defRate: number | undefined;
  readonly timing: ThreatTiming | undefined;
}

/** A statistics store seeded with the built-in sample statistics, as demo mode starts. */
export function demoMetaStore(S: StaticData, clock: Clock = Date.now): MetaStore {
  const meta = new MetaStore(S, clock);
  meta.seedDemo((name) => findItem(S, name)?.id);
  return meta;
}

/** A stable sort by position key; missing and unknown positions go last, in their order. */
export function sortByPosition<T extends { readonly position?: string | undefined }>(rows: readonly T[]): T[] {
  const rank = (row: T): number => {
    const at = positionOrder.indexOf(row.position ?? '');
    return at < 0 ? unknownPositionRank : at;
  };
  return [...rows].sort((a, b) => rank(a) - rank(b));
}

/** The whole live analysis of one snapshot. */
export function analyzeLive(S: StaticData, snap: LiveSnapshot, options: AnalysisOptions = {}): LiveAnalysis {
  const memory = options.memory ?? emptyPlanMemory;
  const ctx = buildGameContext(S, snap);
  const me = ctx.myChamp;
  const cls = me && championClass(me);
  const prof = profileComposition(ctx.enemyChamps);
  const behind = ctx.killsEnemy - ctx.killsAlly >= killLeadMin;
  const ahead = ctx.killsAlly - ctx.killsEnemy >= killLeadMin;

  const myPosition = ctx.me?.position ?? '';
  const enemies = sortByPosition(ctx.enemies).map((player) => liveEnemyEntry(S, player, myPosition));
  const threats = rankThreats(threatCandidates(S, enemies, ctx), memory.pinnedThreatId);
  const threat = threats[0];
  const bucket = threat && deathBucketOf(threat.profile);
  const defRate =
    me && bucket !== undefined ? options.meta?.defensiveResponseRate(me.id, bucket)?.rate : undefined;
  const timing =
    threat && cls
      ? responseTiming({
          cls,
          threat,
          behind,
          ahead,
          myKills: ctx.me?.scores.kills ?? 0,
          myDeaths: ctx.me?.scores.deaths ?? 0,
          iAmTopGold: ctx.myTopGold,
          gold: ctx.myGold,
          itemGold: threatItemGold(S, cls, threat),
          defRate,
        })
      : undefined;
  const threatRec = threat && cls ? threatRecommendation(cls, threat, timing) : undefined;
  const recs = me ? buildRecommendations(S, me, prof, ctx, threatRec) : [];
  const plan =
    me && cls
      ? planBuild({
          S,
          me,
          cls,
          recs,
          owned: ctx.me?.items ?? [],
          meta: options.meta,
          prevSlots: memory.prevSlots,
          componentNow: timing?.componentNow,
        })
      : undefined;
  return { ctx, me, cls, prof, behind, threats, defRate, timing, threatRec, recs, plan, memory: rememberPlan(memory, plan) };
}

/**
 * The champion-select analysis: the picked champion `me` against the revealed enemies, with no
 * context, timing or inventory. Counter advice needs at least one revealed enemy.
 */
export function analyzePregame(
  S: StaticData,
  me: Champion | undefined,
  enemies: readonly EnemyEntry[],
  options: AnalysisOptions = {},
): AdviceAnalysis {
  const memory = options.memory ?? emptyPlanMemory;
  const cls = me && championClass(me);
  const enemyChamps = enemies.flatMap((row) => (row.champ ? [row.champ] : []));
  const prof = profileComposition(enemyChamps);
  const threats = rankThreats(threatCandidates(S, enemies, undefined), memory.pinnedThreatId);
  const threat = threats[0];
  const threatRec = threat && cls ? threatRecommendation(cls, threat) : undefined;
  const recs = me && enemyChamps.length > 0 ? buildRecommendations(S, me, prof, undefined, threatRec) : [];
  const plan =
    me && cls
      ? planBuild({ S, me, cls, recs, owned: [], meta: options.meta, prevSlots: memory.prevSlots })
      : undefined;
  return { me, cls, prof, threats, threatRec, recs, plan, memory: rememberPlan(memory, plan) };
}

/** A live enemy as the enemy panel lists it. */
export function liveEnemyEntry(S: StaticData, player: LivePlayer, myPosition: string): EnemyEntry {
  return {
    champ: findChampion(S, player.championName),
    name: playerDisplayName(player),
    position: player.position ?? '',
    scores: player.scores,
    items: player.items,
    isLaneOpp: myPosition !== '' && player.position === myPosition,
  };
}

/** The ranking candidates of the enemy entries, in their order; entries without a champion drop. */
export function threatCandidates(
  S: StaticData,
  enemies: readonly EnemyEntry[],
  ctx: GameContext | undefined,
): ThreatCandidate[] {
  const candidates: ThreatCandidate[] = [];
  for (const enemy of enemies) {
    const champ = enemy.champ;
    if (!champ) continue;
    candidates.push({
      champ,
      name: enemy.name,
      position: enemy.position ?? '',
      kills: enemy.scores?.kills ?? 0,
      deaths: enemy.scores?.deaths ?? 0,
      assists: enemy.scores?.assists ?? 0,
      itemGold: enemy.items.reduce((sum, entry) => sum + (S.itemById.get(entry.itemID)?.gold ?? 0), 0),
      killedMe: ctx ? (ctx.killedMeBy.get(champ.name) ?? ctx.killedMeBy.get(champ.id) ?? 0) : 0,
      isLaneOpp: enemy.isLaneOpp,
    });
  }
  return candidates;
}

/** The price of the item that answers the threat: its first final-form or boots item. */
export function threatItemGold(S: StaticData, cls: ChampionClass, threat: Threat): number {
  const rec = threatRecommendation(cls, threat);
  for (const name of rec?.items ?? []) {
    const item = findItem(S, name);
    if (item && (item.finalForm || item.tags.includes('Boots'))) return item.gold;
  }
  return defaultThreatItemGold;
}
