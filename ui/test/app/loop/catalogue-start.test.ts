import { describe, expect, it, test } from 'vitest';
import type { StaticData } from '../../../src/data/catalogue';
import { catalogueRetryDelayMs, startCatalogue, type CatalogueStartEnv } from '../../../src/app/loop/catalogue-start';

const catalogue = (version: string) => ({ version }) as unknown as StaticData;

/** An environment whose load fails `failures` times before it answers; every step is recorded. */
function scriptedStart(failures: number, kept?: StaticData) {
  const steps: string[] = [];
  let tries = 0;
  const env: CatalogueStartEnv = {
    load: async (again) => {
      tries += 1;
      steps.push(again ? 'load again' : 'load');
      if (tries <= failures) throw new TypeError('Failed to fetch');
      return catalogue('14.10.1');
    },
    newestKept: () => kept,
    noteKept: (version) => steps.push(`note ${version}`),
    showUnavailable: () => steps.push('unavailable'),
    wait: async (ms) => {
      steps.push(`wait ${ms}`);
    },
  };
  return { env, steps };
}

describe('the catalogue at start-up', () => {
  it('starts with the loaded catalogue and says nothing when the service answers', async () => {
    const { env, steps } = scriptedStart(0, catalogue('14.9.1'));
    expect((await startCatalogue(env)).version).toBe('14.10.1');
    expect(steps).toEqual(['load']);
  });

  it('starts at once with the newest kept catalogue, and says so, when the load fails', async () => {
    const { env, steps } = scriptedStart(Infinity, catalogue('14.9.1'));
    expect((await startCatalogue(env)).version).toBe('14.9.1');
    expect(steps).toEqual(['load', 'note 14.9.1']);
  });

  it('with nothing kept shows the problem and tries again, waiting longer each time, until the load succeeds', async () => {
    const { env, steps } = scriptedStart(8);
    expect((await startCatalogue(env)).version).toBe('14.10.1');
    const waits = steps.filter((step) => step.startsWith('wait'));
    expect(waits).toEqual(['wait 2000', 'wait 4000', 'wait 8000', 'wait 16000', 'wait 32000', 'wait 60000', 'wait 60000', 'wait 60000']);
    // Every try after the first asks past the page's caches, which keep a failed answer.
    expect(steps.slice(0, 6)).toEqual(['load', 'unavailable', 'wait 2000', 'load again', 'unavailable', 'wait 4000']);
    expect(steps.at(-1)).toBe('load again');
  });

  test.each([
    [0, 2000],
    [1, 2000],
    [2, 4000],
    [6, 60000],
    [1000, 60000],
  ])('after %i failed tries the next waits %i ms', (failures, delay) => {
    expect(catalogueRetryDelayMs(failures)).toBe(delay);
  });
});
