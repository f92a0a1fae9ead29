import type { CommandResult } from '../../../src/app/loop/commands';
import { describe, expect, test } from 'vitest';
import { findItem } from '../../../src/data/catalogue';
import { MetaStore } from '../../../src/data/meta-store';
import { initialState, type ControllerState } from '../../../src/app/loop/controller-state';
import { pollDelays } from '../../../src/app/loop/poll';
import { FailedCall, pinAndShow, pollAndShow, scriptedResult } from '../../fixtures/controller-steps';
import type { PlanChange } from '../../../src/engine/planner';
import { demoSnapshot } from '../../../src/engine/demo';
import { realStaticData } from '../../fixtures/static-data';
import { customSession, draftSession, practiceToolSnapshot } from '../../fixtures/game-captures';

const S = realStaticData();
const live = 'live_get /liveclientdata/allgamedata';
const phase = 'lcu_get /lol-gameflow/v1/gameflow-phase';
const session = 'lcu_get /lol-champ-select/v1/session';

/** A scripted game: each call key answers its value; a missing key fails like an unreachable client. */
type Script = Readonly<Record<string, unknown>>;

function scriptedEnv(script: Script) {
  const calls: string[] = [];
  let renders = 0;
  return {
    calls,
    renders: () => renders,
    env: {
      call: async (name: string, args?: { path?: string }): Promise<CommandResult> => {
        const key = typeof args?.path === 'string' ? `${name} ${args.path}` : name;
        calls.push(key);
        return scriptedResult(Object.hasOwn(script, key) ? script[key] : undefined);
      },
      render: () => {
        renders += 1;
      },
    },
  };
}

function startedState(demoMode = false): ControllerState {
  const state = initialState(demoMode, true);
  state.staticData = S;
  state.metaStore = new MetaStore(S, () => Date.UTC(2024, 4, 20));
  return state;
}

const someChanges: PlanChange[] = [{ text: 'a' }, { text: 'b' }];

describe('one poll', () => {
  test.each([
    {
      name: 'a live answer with players',
      script: { [live]: practiceToolSnapshot() },
      calls: [live],
      phase: 'live',
      delay: pollDelays.live,
    },
    {
      name: 'no players, then champion select with a session',
      script: { [live]: { allPlayers: [] }, [phase]: 'ChampSelect', [session]: customSession() },
      calls: [live, phase, session],
      phase: 'pregame',
      delay: pollDelays.champSelect,
    },
    {
      name: 'game starting without a kept session',
      script: { [phase]: 'GameStart' },
      calls: [live, phase],
      phase: 'idle',
      idlePhase: 'GameStart',
      delay: pollDelays.gameStarting,
    },
    {
      name: 'a phase outside champion select',
      script: { [phase]: 'Matchmaking' },
      calls: [live, phase],
      phase: 'idle',
      idlePhase: 'Matchmaking',
      delay: pollDelays.idle,
    },
    {
      name: 'champion select without a session',
      script: { [phase]: 'ChampSelect' },
      calls: [live, phase, session],
      phase: 'idle',
      idlePhase: 'ChampSelect',
      delay: pollDelays.idle,
    },
    {
      name: 'no client at all',
      script: {},
      calls: [live, phase],
      phase: 'idle',
      idlePhase: '',
      delay: pollDelays.idle,
    },
    {
      name: 'a phase that is not text',
      script: { [phase]: { phase: 'ChampSelect' } },
      calls: [live, phase],
      phase: 'idle',
      idlePhase: '',
      delay: pollDelays.idle,
    },
  ])('$name', async ({ script, calls, phase: wanted, idlePhase, delay }) => {
    const state = startedState();
    const game = scriptedEnv(script);
    expect(await pollAndShow(state, game.env)).toBe(delay);
    expect(game.calls).toEqual(calls);
    expect(state.viewState?.phase).toBe(wanted);
    if (idlePhase !== undefined) expect(state.viewState?.idlePhase).toBe(idlePhase);
    expect(game.renders()).toBe(1);
  });

  test('demo mode calls nothing and shows the sample game as live, every 60000 ms', async () => {
    const state = startedState(true);
    const game = scriptedEnv({});
    expect(await pollAndShow(state, game.env)).toBe(60000);
    expect(game.calls).toEqual([]);
    expect(state.viewState).toMatchObject({ phase: 'live', demo: true, me: { name: 'Lux' } });
    expect(state.answers.lastSnapshot).toEqual(demoSnapshot(S));
  });

  test('the loading screen keeps the champion-select view from the kept session', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [phase]: 'ChampSelect', [session]: draftSession() }).env);
    const pregame = state.viewState;
    const game = scriptedEnv({ [phase]: 'InProgress' });
    expect(await pollAndShow(state, game.env)).toBe(pollDelays.gameStarting);
    expect(game.calls).toEqual([live, phase]);
    expect(state.viewState).not.toBe(pregame);
    expect(state.viewState).toMatchObject({ phase: 'pregame', me: { name: 'Kayn' } });
    expect(state.answers.lastSession).toEqual(draftSession());
  });

  test('the phase outside champion select forgets the plan, the history, the pin and the session', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [phase]: 'ChampSelect', [session]: draftSession() }).env);
    state.memory = { ...state.memory, pinnedThreatId: 'Zed', changeHistory: someChanges };
    expect(state.memory.prevSlots?.length).toBeGreaterThan(0);
    await pollAndShow(state, scriptedEnv({ [phase]: 'ChampSelect' }).env);
    expect(state).toMatchObject({ memory: { prevSlots: undefined, changeHistory: [], pinnedThreatId: undefined }, answers: { lastSession: undefined } });
  });

  test('game phases and champion select keep the pin and the plan memory', async () => {
    const state = startedState();
    state.memory = { ...state.memory, pinnedThreatId: 'Zed', changeHistory: someChanges };
    await pollAndShow(state, scriptedEnv({ [phase]: 'GameStart' }).env);
    expect(state.memory.pinnedThreatId).toBe('Zed');
    expect(state.memory.changeHistory).toBe(someChanges);
  });

  test('a failure inside the analysis keeps the view, and the live answer still replaces the session', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [phase]: 'ChampSelect', [session]: customSession() }).env);
    const before = state.viewState;
    const broken = { allPlayers: [null] };
    const game = scriptedEnv({ [live]: broken });
    expect(await pollAndShow(state, game.env)).toBe(pollDelays.failure);
    expect(game.renders()).toBe(0);
    expect(state.viewState).toBe(before);
    expect(state.answers.lastSnapshot).toBe(broken);
    expect(state.answers.lastSession).toBeUndefined();
  });
});

describe('a game whose answer does not change (paused)', () => {
  test('once a build leaves the plan memory as it was, the same answer draws nothing until the game moves or the pin does', async () => {
    const state = startedState();
    const answer = practiceToolSnapshot();
    const game = scriptedEnv({ [live]: answer });
    for (let poll = 0; poll < 5; poll += 1) expect(await pollAndShow(state, game.env)).toBe(pollDelays.live);
    // The first draw, then at most one more while the plan memory settles.
    expect(game.renders()).toBeLessThanOrEqual(2);
    const settled = game.renders();
    const shown = state.viewState;

    pinAndShow(state, game.env, 'Zed');
    expect(game.renders()).toBe(settled + 1);
    await pollAndShow(state, game.env);
    await pollAndShow(state, game.env);
    expect(game.renders()).toBeLessThanOrEqual(settled + 2);
    expect(state.viewState).not.toBe(shown);

    // An equal answer that is another value (read again from a changed text) is built again.
    const moved = scriptedEnv({ [live]: structuredClone(answer) });
    await pollAndShow(state, moved.env);
    expect(moved.renders()).toBe(1);
    expect(state.answers.lastSnapshot).not.toBe(answer);
  });

  test('a view that failed to draw is built again from the same answer', async () => {
    const state = startedState();
    const game = scriptedEnv({ [live]: practiceToolSnapshot() });
    await pollAndShow(state, game.env);
    await pollAndShow(state, game.env);
    const answer = practiceToolSnapshot();
    const next = scriptedEnv({ [live]: answer });
    const failing = { ...next.env, render: () => { throw new Error('the document is gone'); } };
    expect(await pollAndShow(state, failing)).toBe(pollDelays.failure);
    expect(await pollAndShow(state, next.env)).toBe(pollDelays.live);
    expect(next.renders()).toBe(1);
    expect(state.answers.lastSnapshot).toBe(answer);
  });
});

describe('a game whose live call fails', () => {
  const timedOut = new FailedCall('Operation timed out after 2000 milliseconds with 0 bytes received');
  test.each([
    { name: 'during "InProgress" keeps the live view as it is', next: { [live]: timedOut, [phase]: 'InProgress' }, kept: true, delay: pollDelays.gameStarting },
    { name: 'during "GameStart" keeps the live view as it is', next: { [live]: timedOut, [phase]: 'GameStart' }, kept: true, delay: pollDelays.gameStarting },
    { name: 'when the phase has left the game resets to idle', next: { [live]: timedOut, [phase]: 'EndOfGame' }, kept: false, delay: pollDelays.idle },
    { name: 'when the client is gone too resets to idle', next: { [live]: timedOut }, kept: false, delay: pollDelays.idle },
  ])('$name', async ({ next, kept, delay }) => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [live]: practiceToolSnapshot() }).env);
    const shown = state.viewState;
    state.memory = { ...state.memory, changeHistory: someChanges };
    const game = scriptedEnv(next);
    expect(await pollAndShow(state, game.env)).toBe(delay);
    if (kept) {
      expect(state.viewState).toBe(shown);
      expect(game.renders()).toBe(0);
      expect(state.memory.changeHistory).toBe(someChanges);
    } else {
      expect(state.viewState).toMatchObject({ phase: 'idle' });
      expect(state.memory.changeHistory).toEqual([]);
    }
  });

  test('on the loading screen, before any live answer, still shows the champion-select plan', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [phase]: 'ChampSelect', [session]: draftSession() }).env);
    const game = scriptedEnv({ [live]: timedOut, [phase]: 'InProgress' });
    expect(await pollAndShow(state, game.env)).toBe(pollDelays.gameStarting);
    expect(game.renders()).toBe(1);
    expect(state.viewState).toMatchObject({ phase: 'pregame', me: { name: 'Kayn' } });
  });
});

describe('why a running client cannot be used', () => {
  test.each([
    { name: 'no lockfile: no client to blame', script: {}, problem: undefined },
    { name: 'a phase outside champion select', script: { [phase]: 'Lobby' }, problem: undefined },
    { name: 'the password refused', script: { [phase]: new FailedCall('lcu 401 Unauthorized') }, problem: 'refused' },
    { name: 'another error status', script: { [phase]: new FailedCall('lcu 500 Internal Server Error') }, problem: 'error-status' },
    {
      name: 'a certificate of another root',
      script: { [phase]: new FailedCall('SSL certificate problem: unable to get local issuer certificate') },
      problem: 'certificate',
    },
    {
      name: 'an answer that is not JSON',
      script: { [phase]: new FailedCall('error decoding response body: not a single JSON value (syntax error at byte 1)') },
      problem: 'not-understood',
    },
    { name: 'a phase that is not text', script: { [phase]: 42 }, problem: 'not-understood' },
    { name: 'no answer in time', script: { [phase]: new FailedCall('Operation timed out after 3000 milliseconds with 0 bytes received') }, problem: 'no-answer' },
    {
      name: 'nothing listening at the lockfile\'s port',
      script: { [phase]: new FailedCall("Failed to connect to 127.0.0.1 port 51234 after 0 ms: Couldn't connect to server") },
      problem: 'unreachable',
    },
    {
      name: 'champion select whose session is refused',
      script: { [phase]: 'ChampSelect', [session]: new FailedCall('lcu 401 Unauthorized') },
      problem: 'refused',
    },
    { name: 'champion select whose session is not an object', script: { [phase]: 'ChampSelect', [session]: [1] }, problem: 'not-understood' },
  ])('$name', async ({ script, problem }) => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv(script).env);
    expect(state.viewState?.phase).toBe('idle');
    expect(state.viewState?.clientProblem).toBe(problem);
  });

  test('the line goes with the failure', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [phase]: new FailedCall('lcu 401 Unauthorized') }).env);
    await pollAndShow(state, scriptedEnv({ [phase]: 'Lobby' }).env);
    expect(state.viewState?.clientProblem).toBeUndefined();
  });
});

describe('pinning', () => {
  test('rebuilds from the kept session without a call; pinning twice returns to the automatic ranking', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [phase]: 'ChampSelect', [session]: draftSession() }).env);
    const automatic = state.viewState?.threats.map((t) => t.champ.id);
    expect(automatic).toEqual(expect.arrayContaining(['Zed', 'Soraka', 'Darius']));
    const last = automatic?.at(-1) ?? '';
    let renders = 0;
    const env = { render: () => (renders += 1) };

    pinAndShow(state, env, last);
    expect(state.viewState?.threat).toMatchObject({ champ: { id: last }, manual: true });
    pinAndShow(state, env, last);
    expect(state.memory.pinnedThreatId).toBeUndefined();
    expect(state.viewState?.threats.map((t) => t.champ.id)).toEqual(automatic);
    expect(renders).toBe(2);
  });

  test('a pinned champion that is not an enemy leaves the ranking as it was', async () => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv({ [live]: demoSnapshot(S) }).env);
    const automatic = state.viewState?.threats.map((t) => t.champ.id);
    pinAndShow(state, { render: () => undefined }, 'Lux');
    expect(state.memory.pinnedThreatId).toBe('Lux');
    expect(state.viewState?.threats.map((t) => t.champ.id)).toEqual(automatic);
  });

  // The first player's items as text: the live analysis fails on it.
  const demo = demoSnapshot(S);
  const demoWithBrokenItems = { ...demo, allPlayers: demo.allPlayers?.map((p, i) => (i === 0 ? { ...p, items: '' } : p)) };
  test.each([
    { name: 'a live answer', good: { [live]: demoSnapshot(S) }, broken: { [live]: demoWithBrokenItems } },
    {
      name: 'a champion-select session',
      good: { [phase]: 'ChampSelect', [session]: draftSession() },
      broken: { [phase]: 'ChampSelect', [session]: { ...draftSession(), myTeam: [null] } },
    },
  ])('after $name whose analysis failed, pinning keeps the view shown and the pin for the next view', async ({ good, broken }) => {
    const state = startedState();
    await pollAndShow(state, scriptedEnv(good).env);
    expect(await pollAndShow(state, scriptedEnv(broken).env)).toBe(pollDelays.failure);
    const shown = state.viewState;
    let renders = 0;
    expect(() => pinAndShow(state, { render: () => (renders += 1) }, 'Soraka')).not.toThrow();
    expect(state.viewState).toBe(shown);
    expect(renders).toBe(0);
    await pollAndShow(state, scriptedEnv(good).env);
    expect(state.viewState?.threat).toMatchObject({ champ: { id: 'Soraka' }, manual: true });
  });

  test('pinning in the demo keeps the demo flag', async () => {
    const state = startedState(true);
    state.metaStore?.seedDemo((name) => findItem(S, name)?.id);
    await pollAndShow(state, scriptedEnv({}).env);
    pinAndShow(state, { render: () => undefined }, 'Zed');
    expect(state.viewState).toMatchObject({ phase: 'live', demo: true });
  });
});
