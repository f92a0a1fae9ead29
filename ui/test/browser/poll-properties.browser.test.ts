// Runs of polls against hostile answers (see ui/test/app/loop/poll-properties.test.ts), drawn for real:
// whatever view state a poll leaves, the Teams and Build pages draw it without throwing, and the
// poll still gives a delay of the fixed table.
import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { pollDelays } from '../../src/app/loop/poll';
import { demoSnapshot } from '../../src/engine/demo';
import { customSession, draftSession, practiceToolSnapshot } from '../fixtures/game-captures';
import { pollScriptArb, type PollStep } from '../fixtures/poll-scripts';
import { realStaticData } from '../fixtures/static-data';
import { useViewsPage } from './support/views-page';

const S = realStaticData();
const delayTable: readonly number[] = [...Object.values(pollDelays), 0];

const views = useViewsPage();

const arb = pollScriptArb({
  snapshots: [practiceToolSnapshot(), demoSnapshot(S)],
  sessions: [draftSession(), customSession()],
  championIds: [...new Set(S.champByName.values())].map((champion) => champion.id),
});

// As JSON text: it is what the bridge hands the page, and Playwright's own serialisation of
// values nested hundreds deep takes minutes.
function runInPage(steps: readonly PollStep[]): Promise<{ delays: number[]; errors: string[] }> {
  return views.page.evaluate((text) => window.viewsHarness.runPolls(JSON.parse(text) as PollStep[]), JSON.stringify(steps));
}

describe('polls against hostile answers, drawn', () => {
  test('every view state a poll leaves draws on both tabs, and every poll gives a delay of the table', async () => {
    await fc.assert(
      fc.asyncProperty(arb, async (steps) => {
        const { delays, errors } = await runInPage(steps);
        expect(errors).toEqual([]);
        for (const delay of delays) expect(delayTable).toContain(delay);
      }),
      { numRuns: 50 },
    );
  }, 120000);
});
