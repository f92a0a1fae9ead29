// The poll against whatever a broken or hostile client might answer: real captures with values
// deleted, of the wrong type, nested deeply or grown into huge lists, and calls that fail at
// random. Over a run of polls with pins in between, nothing may throw, every poll must give a
// delay of the fixed table, and a poll either draws a view that fits its delay or leaves the view
// as it was.
import type { CommandResult } from '../../../src/app/loop/commands';
import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { MetaStore } from '../../../src/data/meta-store';
import { demoSnapshot } from '../../../src/engine/demo';
import { initialState, type ControllerState } from '../../../src/app/loop/controller-state';
import { pollDelays } from '../../../src/app/loop/poll';
import { gameflowPath, livePath, sessionPath } from '../../../src/data/game-interfaces';
import { pinAndShow, pollAndShow, scriptedResult } from '../../fixtures/controller-steps';
import { customSession, draftSession, practiceToolSnapshot } from '../../fixtures/game-captures';
import { realStaticData } from '../../fixtures/static-data';
import { pollScriptArb, type PollScript } from '../../fixtures/poll-scripts';

const S = realStaticData();
const delayTable: readonly number[] = Object.values(pollDelays);

function startedState(): ControllerState {
  const state = initialState(false, true);
  state.staticData = S;
  state.metaStore = new MetaStore(S, () => Date.UTC(2024, 4, 20));
  return state;
}

/** The page's side of one poll: each call answers from the script; a thrown answer is a failed call. */
function scriptedEnv(script: PollScript, onRender: () => void) {
  return {
    call: async (name: string, args?: { path?: string }): Promise<CommandResult> => {
      const answer = name === 'live_get' && args?.path === livePath ? script.live
        : args?.path === gameflowPath ? script.phase
        : args?.path === sessionPath ? script.session
        : undefined;
      return scriptedResult(answer);
    },
    render: onRender,
  };
}

const arb = pollScriptArb({
  snapshots: [practiceToolSnapshot(), demoSnapshot(S)],
  sessions: [draftSession(), customSession()],
  championIds: [...new Set(S.champByName.values())].map((champion) => champion.id),
});

describe('polls against hostile answers', () => {
  test('never throw, give a delay of the table, and draw a view that fits it or keep the old one', async () => {
    await fc.assert(
      fc.asyncProperty(arb, async (steps) => {
        const state = startedState();
        for (const step of steps) {
          if (step.kind === 'pin') {
            const before = state.viewState;
            expect(() => pinAndShow(state, { render: () => undefined }, step.championId)).not.toThrow();
            // A rebuild that fails keeps the view that was there.
            expect(state.viewState?.phase).toBe(before?.phase);
            continue;
          }
          const before = state.viewState;
          let renders = 0;
          const delay = await pollAndShow(state, scriptedEnv(step.script, () => (renders += 1)));
          expect(delayTable).toContain(delay);
          const view = state.viewState;
          if (view === before) {
            // Nothing drawn: a failure waits the failure delay; a live game whose live call failed
            // once stays as it was and is asked again at the game-starting delay; the very answer
            // the live view on screen was built from is asked again at the live delay.
            expect(renders).toBe(0);
            const inGame = step.script.phase === 'GameStart' || step.script.phase === 'InProgress';
            if (view?.phase === 'live' && inGame && delay === pollDelays.gameStarting) continue;
            if (view?.phase === 'live' && delay === pollDelays.live && state.answers.lastSnapshot === step.script.live) continue;
            expect(delay).toBe(pollDelays.failure);
            continue;
          }
          expect(renders).toBe(1);
          const fits: Record<number, readonly string[]> = {
            [pollDelays.live]: ['live'],
            [pollDelays.champSelect]: ['pregame'],
            [pollDelays.gameStarting]: ['pregame', 'idle'],
            [pollDelays.idle]: ['idle'],
          };
          expect(fits[delay]).toContain(view?.phase);
        }
      }),
      { numRuns: 150 },
    );
  }, 120000);
});
