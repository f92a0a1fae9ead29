// The records the views draw: the view state, its team rows, and what else the views read.
import type { Champion, StaticData } from '../../data/catalogue';
import type { CompositionProfile } from '../../data/census';
import type { ChampionClass } from '../../data/knowledge';
import type { MetaStore } from '../../data/meta-store';
import type { GameContext } from '../../engine/live-context';
import type { LiveItem, LiveScores } from '../../data/game-interfaces';
import type { BuildPlan, PlanChange } from '../../engine/planner';
import type { Recommendation } from '../../engine/recommendations';
import type { Threat, ThreatTiming } from '../../engine/threats';

export type Phase = 'live' | 'pregame' | 'idle';

/**
 * Why the game client that runs could not be used: it refused the password, its certificate is
 * not the game's, its answer was not understood, it answered with another error status, it did
 * not answer in time, or it could not be reached at the port its lockfile names.
 */
export type ClientProblem = 'refused' | 'certificate' | 'not-understood' | 'error-status' | 'no-answer' | 'unreachable';

/** The two tabs; the document's tab buttons carry these as their `tab` data attribute. */
export type Tab = 'teams' | 'build';

/** One player of a team panel, from a live player or a champion-select member. */
export interface TeamRow {
  readonly champ?: Champion | undefined;
  readonly name: string;
  readonly items: readonly LiveItem[];
  readonly scores?: LiveScores | undefined;
  readonly level?: number | undefined;
  /** A position key such as "TOP", or empty. */
  readonly position: string;
  readonly isMe: boolean;
  readonly isLaneOpp: boolean;
  readonly fed: boolean;
  readonly killedMe: number;
}

/** What every view draws. Which fields a phase fills is set by its builder in view-builders.ts. */
export interface ViewState {
  readonly phase: Phase;
  readonly demo: boolean;
  readonly me?: Champion | undefined;
  readonly cls?: ChampionClass | undefined;
  readonly allies: readonly TeamRow[];
  readonly enemies: readonly TeamRow[];
  readonly prof?: CompositionProfile | undefined;
  readonly ctx?: GameContext | undefined;
  readonly recs: readonly Recommendation[];
  readonly plan?: BuildPlan | undefined;
  readonly behind: boolean;
  readonly threats: readonly Threat[];
  readonly threat?: Threat | undefined;
  readonly timing?: ThreatTiming | undefined;
  /** Idle only: the game-flow phase, "Offline" after a failed start, or empty. */
  readonly idlePhase?: string | undefined;
  /** Idle only: why the running client could not be used, while that lasts. */
  readonly clientProblem?: ClientProblem | undefined;
}

/** What the views read besides the view state, and the one thing they change: the pin. */
export interface ViewContext {
  readonly S: StaticData;
  readonly meta: MetaStore | undefined;
  readonly pinnedThreatId: string | undefined;
  readonly changeHistory: readonly PlanChange[];
  togglePin(championId: string): void;
}
