// One full live analysis, chained the way the controller chains it on every poll:
// context -> census -> threats -> timing -> recommendations -> plan.
// Shared by the sample-game test, the property tests and the engine benchmark.
import { findChampion, findItem, type Champion, type StaticData } from '../../src/data/catalogue';
import { profileComposition, type CompositionProfile } from '../../src/data/census';
import { championClass, type ChampionClass } from '../../src/data/knowledge';
import { MetaStore } from '../../src/data/meta-store';
import { buildGameContext, playerDisplayName, type GameContext, type LivePlayer, type LiveSnapshot } from '../../src/engine/live-context';
import { planBuild, type BuildPlan } from '../../src/engine/planner';
import { buildRecommendations, type Recommendation } from '../../src/engine/recommendations';
import {
  deathBucketOf,
  rankThreats,
  responseTiming,
  threatRecommendation,
  type Threat,
  type ThreatCandidate,
  type ThreatTiming,
} from '../../src/engine/threats';

export interface LiveAnalysis {
  readonly ctx: GameContext;
  readonly me: Champion | undefined;
  readonly cls: ChampionClass | undefined;
  readonly prof: CompositionProfile;
  readonly threats: readonly Threat[];
  readonly defRate: number | undefined;
  readonly timing: ThreatTiming | undefined;
  readonly threatRec: Recommendation | undefined;
  readonly recs: readonly Recommendation[];
  readonly plan: BuildPlan | undefined;
}

export interface AnalysisOptions {
  readonly meta?: MetaStore | undefined;
  readonly pinnedThreatId?: string | undefined;
  readonly prevSlots?: readonly number[] | undefined;
}

/** A statistics store seeded with the built-in sample statistics, as demo mode starts. */
export function demoMetaStore(S: StaticData): MetaStore {
  const meta = new MetaStore(S, () => Date.UTC(2024, 4, 20));
  meta.seedDemo((name) => findItem(S, name)?.id);
  return meta;
}

const positionOrder = ['TOP', 'JUNGLE', 'MIDDLE', 'BOTTOM', 'UTILITY'];

/** The whole live analysis of one snapshot. */
export function analyzeLive(S: StaticData, snap: LiveSnapshot, options: AnalysisOptions = {}): LiveAnalysis {
  const ctx = buildGameContext(S, snap);
  const me = ctx.myChamp;
  const cls = me && championClass(me);
  const prof = profileComposition(ctx.enemyChamps);
  const behind = ctx.killsEnemy - ctx.killsAlly >= 3;
  const ahead = ctx.killsAlly - ctx.killsEnemy >= 3;

  const threats = rankThreats(threatCandidates(S, ctx), options.pinnedThreatId);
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
          prevSlots: options.prevSlots,
          componentNow: timing?.componentNow,
        })
      : undefined;
  return { ctx, me, cls, prof, threats, defRate, timing, threatRec, recs, plan };
}

/** The enemy panel's rows (sorted by position) as ranking candidates; unknown champions drop. */
export function threatCandidates(S: StaticData, ctx: GameContext): ThreatCandidate[] {
  const myPosition = ctx.me?.position ?? '';
  const rank = (p: LivePlayer): number => {
    const at = positionOrder.indexOf(p.position ?? '');
    return at < 0 ? positionOrder.length : at;
  };
  const candidates: ThreatCandidate[] = [];
  for (const enemy of [...ctx.enemies].sort((a, b) => rank(a) - rank(b))) {
    const champ = findChampion(S, enemy.championName);
    if (!champ) continue;
    candidates.push({
      champ,
      name: playerDisplayName(enemy),
      position: enemy.position ?? '',
      kills: enemy.scores.kills ?? 0,
      deaths: enemy.scores.deaths ?? 0,
      assists: enemy.scores.assists ?? 0,
      itemGold: enemy.items.reduce((sum, entry) => sum + (S.itemById.get(entry.itemID)?.gold ?? 0), 0),
      killedMe: ctx.killedMeBy.get(champ.name) ?? ctx.killedMeBy.get(champ.id) ?? 0,
      isLaneOpp: myPosition !== '' && enemy.position === myPosition,
    });
  }
  return candidates;
}

/** The price of the item that answers the threat: its first final-form or boots item, else 3000. */
export function threatItemGold(S: StaticData, cls: ChampionClass, threat: Threat): number {
  const rec = threatRecommendation(cls, threat);
  for (const name of rec?.items ?? []) {
    const item = findItem(S, name);
    if (item && (item.finalForm || item.tags.includes('Boots'))) return item.gold;
  }
  return 3000;
}
