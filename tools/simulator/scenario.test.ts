// Scenario files and what the simulated game makes of them: the checks a scenario author relies
// on, the shop's component rule, the records' likeness to real captures, and the app's own
// reading of the simulated snapshots.
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it, test } from 'vitest';
import { buildGameContext } from '../../ui/src/engine/live-context';
import type { LiveSnapshot } from '../../ui/src/data/game-interfaces';
import { bundledCatalogue } from './catalogue';
import { buy, worldTimeline, type WorldState } from './game-state';
import { loadScenario, parseScenario, type Scenario } from './scenario';
import { champSelectSession } from './session';
import { allGameData, spectatorError } from './snapshot';

const scenarioDir = fileURLToPath(new URL('./scenarios/', import.meta.url));
const fixture = (name: string): Record<string, unknown> =>
  JSON.parse(readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8')) as Record<string, unknown>;

function bundled(name: string): Scenario {
  return loadScenario(`${scenarioDir}${name}`);
}

function stateAt(scenario: Scenario, step: string): WorldState {
  const state = worldTimeline(scenario, bundledCatalogue()).find((world) => world.step === step);
  if (!state) throw new Error(`no step ${step}`);
  return state;
}

function snapshotAt(scenario: Scenario, step: string): Record<string, unknown> {
  return allGameData(scenario, stateAt(scenario, step).game, bundledCatalogue());
}

function kind(value: unknown): string {
  return Array.isArray(value) ? 'array' : value === null ? 'null' : typeof value;
}

/** Where `ours` lacks a member of `real`, or holds it as another kind of JSON value. */
function shapeGaps(real: unknown, ours: unknown, path = ''): string[] {
  if (kind(real) !== kind(ours)) return [`${path || 'value'}: ${kind(real)} in the capture, ${kind(ours)} here`];
  if (Array.isArray(real) && Array.isArray(ours)) {
    return real.length > 0 && ours.length > 0 ? shapeGaps(real[0], ours[0], `${path}[0]`) : [];
  }
  if (kind(real) !== 'object') return [];
  const theirs = real as Record<string, unknown>;
  const mine = ours as Record<string, unknown>;
  return Object.keys(theirs).flatMap((key) =>
    key in mine ? shapeGaps(theirs[key], mine[key], `${path}.${key}`) : [`${path}.${key}: missing`],
  );
}

/** The members every one of the records holds, with the first record's values. */
function common(records: readonly Record<string, unknown>[]): Record<string, unknown> {
  const [first = {}] = records;
  return Object.fromEntries(Object.entries(first).filter(([key]) => records.every((record) => key in record)));
}

describe('scenario files', () => {
  test.each(readdirSync(scenarioDir).filter((file) => file.endsWith('.json')))('the bundled %s loads', (file) => {
    const scenario = bundled(file);
    expect(scenario.steps.length).toBeGreaterThan(0);
    expect(worldTimeline(scenario, bundledCatalogue())).toHaveLength(scenario.steps.length);
  });

  const allies = [{ name: 'Sable', champion: 'Jinx', position: 'bottom', me: true }];
  const enemies = [{ name: 'Shadowstep', champion: 'Zed' }];
  test.each([
    ['an unknown champion', { allies: [{ name: 'A', champion: 'Jinxx', me: true }], enemies, steps: [{ name: 's' }] }, 'no champion named "Jinxx"'],
    ['an item not sold on the map', { allies, enemies, steps: [{ name: 's', buy: { Jinx: ['Infinity Blade'] } }] }, 'no item named "Infinity Blade"'],
    ['a champion that is not in the game', { allies, enemies, steps: [{ name: 's', picks: ['Ahri'] }] }, 'Ahri is not one of this game\'s players'],
    ['a champion twice', { allies, enemies: [{ name: 'B', champion: 'Jinx' }], steps: [{ name: 's' }] }, 'Jinx is already in this game'],
    ['no local player', { allies: [{ name: 'A', champion: 'Jinx' }], enemies, steps: [{ name: 's' }] }, 'exactly one member must have "me": true'],
    ['a step name twice', { allies, enemies, steps: [{ name: 's' }, { name: 's' }] }, 'the name "s" is used twice'],
    ['a kill within one team', { allies, enemies, steps: [{ name: 's', kills: [{ killer: 'Zed', victim: 'Zed' }] }] }, 'killer and victim are on the same team'],
    ['a misspelt field', { allies, enemies, steps: [{ name: 's', pick: ['Jinx'] }] }, 'unknown field "pick"'],
    ['an upper-case position', { allies: [{ name: 'A', champion: 'Jinx', position: 'BOTTOM', me: true }], enemies, steps: [{ name: 's' }] }, 'position: must be one of'],
    ['a bot with a Riot ID', { allies, enemies: [{ bot: true, name: 'B', champion: 'Zed' }], steps: [{ name: 's' }] }, 'bots have no Riot ID name'],
    ['an unknown live mode', { allies, enemies, steps: [{ name: 's', live: 'maybe' }] }, '.live: must be one of "off", "on", "hang"'],
  ])('names %s', (_case, raw, message) => {
    expect(() => parseScenario(raw)).toThrow(message);
  });
});

describe('buying an item', () => {
  test.each([
    ['with none of its components', [], 3031, [3031]],
    ['spends a held component', [1038], 3031, [3031]],
    ['keeps items that are not its components', [1055, 1038, 2003], 3031, [1055, 2003, 3031]],
    ['spends two copies of one component', [1036, 1036], 3134, [3134]],
    ['spends one copy when it needs one', [1036, 1036], 3123, [1036, 3123]],
    ['spends a component of a missing component', [1036, 1055], 3142, [1055, 3142]],
  ])('%s', (_case, held, id, after) => {
    expect(buy(held, id, bundledCatalogue())).toEqual(after);
  });
});

describe('records shaped like the real ones', () => {
  const real = fixture('allgamedata_practicetool_11.21.json') as {
    activePlayer: Record<string, unknown>;
    allPlayers: Record<string, unknown>[];
    events: { Events: Record<string, unknown>[] };
    gameData: Record<string, unknown>;
  };

  it('gives the live snapshot every member a real snapshot has, as the same kind of value', () => {
    const scenario = bundled('ranked-draft.json');
    const ours = snapshotAt(scenario, 'late-game') as typeof real;
    expect(shapeGaps(real.activePlayer, ours.activePlayer, 'activePlayer')).toEqual([]);
    expect(shapeGaps(common(real.allPlayers), ours.allPlayers[0], 'allPlayers[0]')).toEqual([]);
    expect(shapeGaps(real.gameData, ours.gameData, 'gameData')).toEqual([]);
    for (const name of ['GameStart', 'MinionsSpawning', 'ChampionKill', 'FirstBlood', 'DragonKill']) {
      const theirs = real.events.Events.find((event) => event.EventName === name);
      const mine = ours.events.Events.find((event) => event.EventName === name);
      expect(shapeGaps(theirs, mine, name)).toEqual([]);
    }
  });

  it('writes bots without a Riot ID, under their champion name, and a spectator without an active player', () => {
    const bots = bundled('custom-bots.json');
    const players = (snapshotAt(bots, 'bot-kills') as typeof real).allPlayers;
    const yi = players.find((player) => player.championName === 'Master Yi');
    expect(yi).toMatchObject({ isBot: true, summonerName: 'Master Yi', position: '', team: 'ORDER' });
    expect(yi).not.toHaveProperty('riotIdGameName');
    // The blue side comes first, whichever side the player is on.
    expect(players.map((player) => player.team)).toEqual(['ORDER', 'ORDER', 'ORDER', 'CHAOS', 'CHAOS']);

    const watching = snapshotAt(bundled('spectator.json'), 'spectating');
    expect(watching['activePlayer']).toEqual({ error: spectatorError });
  });

  it('gives the champion-select session every member a real session has', () => {
    const realSession = fixture('champ-select-session_custom_1v1.json');
    const scenario = bundled('ranked-draft.json');
    const session = champSelectSession(scenario, stateAt(scenario, 'pick-3'), 0);
    expect(shapeGaps(realSession, session)).toEqual([]);
  });

  it('lists every enemy in a draft session, unrevealed ones without a champion, and none in blind pick', () => {
    const draft = bundled('ranked-draft.json');
    const session = champSelectSession(draft, stateAt(draft, 'pick-2'), 0) as {
      theirTeam: Array<{ championId: number; assignedPosition: string }>;
      myTeam: Array<{ championId: number; assignedPosition: string }>;
    };
    expect(session.theirTeam.map((member) => [member.championId, member.assignedPosition])).toEqual([
      [122, ''], [0, ''], [238, ''], [0, ''], [0, ''],
    ]);
    expect(session.myTeam.map((member) => [member.championId, member.assignedPosition])).toEqual([
      [0, 'top'], [64, 'jungle'], [0, 'middle'], [0, 'bottom'], [0, 'utility'],
    ]);
    const blind = bundled('custom-bots.json');
    expect(champSelectSession(blind, stateAt(blind, 'picks'), 0)['theirTeam']).toEqual([]);
  });
});

describe("the app's reading of simulated snapshots", () => {
  test.each([
    {
      file: 'ranked-draft.json',
      step: 'zed-spikes',
      me: 'Jinx',
      team: 'ORDER',
      killedMeBy: [['Zed', 2], ["Kha'Zix", 1]],
      killedMe: { champ: 'Zed', count: 2 },
      dragons: [1, 0],
      gold: 450,
    },
    {
      file: 'ranked-draft.json',
      step: 'mid-game',
      me: 'Jinx',
      team: 'ORDER',
      killedMeBy: [['Zed', 2], ["Kha'Zix", 1]],
      killedMe: { champ: 'Zed', count: 2 },
      dragons: [2, 1],
      gold: 900,
    },
    {
      file: 'custom-bots.json',
      step: 'bot-kills',
      me: 'Ashe',
      team: 'CHAOS',
      killedMeBy: [['Master Yi', 2]],
      killedMe: { champ: 'Master Yi', count: 2 },
      dragons: [0, 1],
      gold: 700,
    },
  ])('$file at $step: the player, their killers, dragons and gold', ({ file, step, me, team, killedMeBy, killedMe, dragons, gold }) => {
    const scenario = bundled(file);
    const context = buildGameContext(bundledCatalogue(), snapshotAt(scenario, step) as LiveSnapshot);
    expect(context.me?.championName).toBe(me);
    expect(context.allies.every((player) => player.team === team)).toBe(true);
    expect(context.enemyChamps).toHaveLength(context.enemies.length);
    expect([...context.killedMeBy]).toEqual(killedMeBy);
    expect(context.killedMe).toEqual(killedMe);
    expect([context.dragonsAlly, context.dragonsEnemy]).toEqual(dragons);
    expect(context.myGold).toBe(gold);
  });
});
