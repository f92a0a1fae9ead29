// The view states of the three phases, built from a live snapshot, a champion-select session or
// a game-flow phase. Pure: the plan memory goes in and the memory after the view's plan comes back.
import { championClass } from '../../data/knowledge';
import type { StaticData } from '../../data/catalogue';
import type { MetaStore } from '../../data/meta-store';
import type { GameContext } from '../../engine/live-context';
import type { ChampSelectMember, ChampSelectSession, LivePlayer, LiveSnapshot } from '../../data/game-interfaces';
import { playerDisplayName } from '../../engine/live-context';
import { findChampion } from '../../data/catalogue';
import { analyzeLive, analyzePregame, sortByPosition } from '../../engine/live-analysis';
import type { PlanMemory } from '../../engine/planner';
import type { ClientProblem, TeamRow, ViewState } from './view-state';

/** What a view build reads of the controller; the analysis takes the statistics and the memory from it as they are. */
export interface BuildInput {
  readonly catalogue: StaticData;
  readonly meta: MetaStore | undefined;
  readonly memory: PlanMemory;
}

/** A built view state and the plan memory after it. */
export interface BuiltView {
  readonly view: ViewState;
  readonly memory: PlanMemory;
}

/** The live view of a snapshot. */
export function buildLiveView(input: BuildInput, snapshot: LiveSnapshot, demo: boolean): BuiltView {
  const { catalogue } = input;
  const analysis = analyzeLive(catalogue, snapshot, input);
  const { ctx } = analysis;
  const myPosition = ctx.me?.position ?? '';
  const allies = sortByPosition(ctx.allies.map((player) => liveRow(catalogue, ctx, player, false, myPosition)));
  const enemies = sortByPosition(ctx.enemies.map((player) => liveRow(catalogue, ctx, player, true, myPosition)));
  const threat = analysis.threats[0];
  const view: ViewState = {
    phase: 'live',
    demo,
    me: analysis.me,
    cls: analysis.cls,
    allies,
    enemies,
    prof: analysis.prof,
    ctx,
    recs: analysis.recs,
    plan: analysis.plan,
    behind: analysis.behind,
    threats: analysis.threats,
    threat,
    timing: threat && analysis.cls ? analysis.timing : undefined,
  };
  return { view, memory: analysis.memory };
}

function liveRow(catalogue: StaticData, ctx: GameContext, player: LivePlayer, enemy: boolean, myPosition: string): TeamRow {
  const position = player.position ?? '';
  return {
    champ: findChampion(catalogue, player.championName),
    name: playerDisplayName(player),
    items: player.items,
    scores: player.scores,
    level: player.level,
    position,
    isMe: player === ctx.me,
    isLaneOpp: enemy && myPosition !== '' && position === myPosition,
    fed: enemy && ctx.fed !== undefined && player.championName === ctx.fed.champ,
    killedMe: enemy && ctx.killedMe !== undefined && player.championName === ctx.killedMe.champ ? ctx.killedMe.count : 0,
  };
}

/** The pregame view of a champion-select session: rows in session order, no live facts. */
export function buildPregameView(input: BuildInput, session: ChampSelectSession): BuiltView {
  const { catalogue } = input;
  const localCell = session.localPlayerCellId;
  const allies = (session.myTeam ?? []).map((member) => sessionRow(catalogue, member, false, localCell));
  const enemies = (session.theirTeam ?? []).map((member) => sessionRow(catalogue, member, true, localCell));
  const me = allies.find((row) => row.isMe)?.champ;
  const analysis = analyzePregame(catalogue, me, enemies, input);
  const view: ViewState = {
    phase: 'pregame',
    demo: false,
    me,
    cls: me && championClass(me),
    allies,
    enemies,
    prof: analysis.prof,
    recs: analysis.recs,
    plan: analysis.plan,
    behind: false,
    threats: analysis.threats,
    threat: analysis.threats[0],
  };
  return { view, memory: analysis.memory };
}

function sessionRow(catalogue: StaticData, member: ChampSelectMember, enemy: boolean, localCell: number | undefined): TeamRow {
  const id = member.championId;
  const champ = typeof id === 'number' && id !== 0 ? catalogue.champByKey.get(String(id)) : undefined;
  const position = !enemy && typeof member.assignedPosition === 'string' ? member.assignedPosition.toUpperCase() : '';
  return {
    champ,
    name: champ?.name ?? (enemy ? 'Not revealed' : 'Picking...'),
    items: [],
    position,
    isMe: member.cellId !== undefined && member.cellId === localCell,
    isLaneOpp: false,
    fed: false,
    killedMe: 0,
  };
}

/** The idle view of a game-flow phase ("" when there is none, "Offline" after a failed start), with why the client could not be used when it could not. */
export function buildIdleView(idlePhase = '', clientProblem?: ClientProblem): ViewState {
  const view: ViewState = { phase: 'idle', demo: false, allies: [], enemies: [], recs: [], behind: false, threats: [], idlePhase };
  return clientProblem === undefined ? view : { ...view, clientProblem };
}
