// A scenario: the ten players of one game and a timeline of steps that the simulated game plays.
// Scenarios are JSON files that people write, so the reader names every mistake it finds with
// where it is, and resolves every champion and item name against the bundled catalogue up front:
// a typo fails at load time rather than as a blank row in the app.
import { readFileSync } from 'node:fs';
import { findChampion, findItem, type Champion, type StaticData } from '../../ui/src/data/catalogue';
import { bundledCatalogue } from './catalogue';

export type Side = 'ORDER' | 'CHAOS';
export type ClientChange = 'none' | 'running' | 'restart';
export type LiveMode = 'off' | 'on' | 'hang';
export type GameResult = 'Win' | 'Lose';

/** The positions of champion select, in lower case as the client's session writes them. */
export const positions = ['top', 'jungle', 'middle', 'bottom', 'utility'] as const;

export interface Member {
  readonly champion: Champion;
  /** The player's Riot ID game name; bots have none. */
  readonly name: string | undefined;
  readonly tag: string;
  readonly bot: boolean;
  /** One of `positions`, or "" outside queues that assign positions. */
  readonly position: string;
  readonly ally: boolean;
  readonly me: boolean;
}

/** Members are referred to by their champion's catalogue id, which is unique in a game. */
export type MemberRef = string;

export interface Kill {
  readonly killer: MemberRef;
  readonly victim: MemberRef;
  readonly assisters: readonly MemberRef[];
}

export interface Dragon {
  readonly killer: MemberRef;
  readonly type: string;
}

export interface Purchase {
  readonly member: MemberRef;
  readonly items: readonly number[];
}

export interface Step {
  readonly name: string;
  /** How long the step lasts at speed 1. */
  readonly seconds: number;
  readonly client: ClientChange | undefined;
  readonly phase: string | undefined;
  readonly picks: readonly MemberRef[];
  readonly live: LiveMode | undefined;
  readonly gameTime: number | undefined;
  readonly gold: number | undefined;
  readonly buy: readonly Purchase[];
  readonly sell: readonly Purchase[];
  readonly kills: readonly Kill[];
  readonly dragons: readonly Dragon[];
  readonly levels: ReadonlyMap<MemberRef, number>;
  readonly spectating: boolean | undefined;
  readonly end: GameResult | undefined;
}

export interface Scenario {
  readonly title: string;
  /** The side of the local player's team. */
  readonly side: Side;
  /** Draft sessions list all five enemies (unrevealed ones without a champion); blind pick none. */
  readonly draft: boolean;
  /** Allies first, then enemies, each in the file's order. */
  readonly members: readonly Member[];
  readonly steps: readonly Step[];
}

export const defaultStepSeconds = 2;

/** Reads and checks a scenario file. */
export function loadScenario(path: string): Scenario {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readFileSync(path, 'utf8'));
  } catch (error) {
    throw new Error(`scenario ${path}: ${(error as Error).message}`);
  }
  return parseScenario(parsed, path);
}

/** Checks a scenario's parsed JSON; throws one error that lists every problem found. */
export function parseScenario(raw: unknown, source = 'scenario', catalogue: StaticData = bundledCatalogue()): Scenario {
  const problems: string[] = [];
  const reader = new Reader(problems, catalogue);
  const scenario = reader.scenario(raw);
  if (problems.length > 0 || scenario === undefined) {
    throw new Error(`${source} is not a valid scenario:\n  ${problems.join('\n  ')}`);
  }
  return scenario;
}

type Json = Record<string, unknown>;

function isRecord(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const stepKeys = new Set([
  'name', 'seconds', 'client', 'phase', 'picks', 'live', 'gameTime', 'gold', 'buy', 'sell', 'kills',
  'dragons', 'levels', 'spectating', 'end',
]);
const memberKeys = new Set(['champion', 'name', 'tag', 'bot', 'position', 'me']);
const scenarioKeys = new Set(['title', 'side', 'draft', 'allies', 'enemies', 'steps']);

class Reader {
  private readonly byChampionId = new Map<string, Member>();

  constructor(
    private readonly problems: string[],
    private readonly catalogue: StaticData,
  ) {}

  scenario(raw: unknown): Scenario | undefined {
    if (!isRecord(raw)) {
      this.problems.push('the top level must be an object');
      return undefined;
    }
    this.unknownKeys(raw, scenarioKeys, 'the top level');
    const side = raw['side'] ?? 'ORDER';
    if (side !== 'ORDER' && side !== 'CHAOS') this.problems.push('side: must be "ORDER" or "CHAOS"');
    const draft = raw['draft'] ?? true;
    if (typeof draft !== 'boolean') this.problems.push('draft: must be true or false');
    const members = [...this.team(raw['allies'], 'allies', true), ...this.team(raw['enemies'], 'enemies', false)];
    const mine = members.filter((member) => member.me);
    if (mine.length !== 1) this.problems.push(`allies: exactly one member must have "me": true (found ${mine.length})`);
    if (!Array.isArray(raw['steps']) || raw['steps'].length === 0) {
      this.problems.push('steps: must be a non-empty list');
      return undefined;
    }
    const steps = raw['steps'].map((step, index) => this.step(step, `steps[${index}]`));
    const names = new Set<string>();
    for (const step of steps) {
      if (names.has(step.name)) this.problems.push(`steps: the name "${step.name}" is used twice`);
      names.add(step.name);
    }
    return {
      title: typeof raw['title'] === 'string' ? raw['title'] : '',
      side: side === 'CHAOS' ? 'CHAOS' : 'ORDER',
      draft: draft !== false,
      members,
      steps,
    };
  }

  private team(raw: unknown, where: string, ally: boolean): Member[] {
    if (!Array.isArray(raw) || raw.length === 0 || raw.length > 5) {
      this.problems.push(`${where}: must be a list of 1 to 5 players`);
      return [];
    }
    return raw.flatMap((entry, index) => {
      const member = this.member(entry, `${where}[${index}]`, ally);
      return member ? [member] : [];
    });
  }

  private member(raw: unknown, where: string, ally: boolean): Member | undefined {
    if (!isRecord(raw)) {
      this.problems.push(`${where}: must be an object`);
      return undefined;
    }
    this.unknownKeys(raw, memberKeys, where);
    const champion = this.champion(raw['champion'], `${where}.champion`);
    const bot = raw['bot'] === true;
    const name = raw['name'];
    if (!bot && (typeof name !== 'string' || name === '')) this.problems.push(`${where}.name: a player needs a name (bots have none)`);
    if (bot && name !== undefined) this.problems.push(`${where}.name: bots have no Riot ID name`);
    const position = raw['position'] ?? '';
    if (position !== '' && !(positions as readonly unknown[]).includes(position)) {
      this.problems.push(`${where}.position: must be one of ${positions.join(', ')} or ""`);
    }
    const me = raw['me'] === true;
    if (me && (!ally || bot)) this.problems.push(`${where}.me: the local player is a human on the allied team`);
    if (!champion) return undefined;
    if (this.byChampionId.has(champion.id)) {
      this.problems.push(`${where}.champion: ${champion.name} is already in this game`);
      return undefined;
    }
    const member: Member = {
      champion,
      name: bot || typeof name !== 'string' ? undefined : name,
      tag: typeof raw['tag'] === 'string' ? raw['tag'] : 'SIM',
      bot,
      position: typeof position === 'string' ? position : '',
      ally,
      me,
    };
    this.byChampionId.set(champion.id, member);
    return member;
  }

  private step(raw: unknown, where: string): Step {
    const step: Json = isRecord(raw) ? raw : {};
    if (!isRecord(raw)) this.problems.push(`${where}: must be an object`);
    this.unknownKeys(step, stepKeys, where);
    const name = step['name'];
    if (typeof name !== 'string' || name === '') this.problems.push(`${where}.name: every step needs a name`);
    const label = typeof name === 'string' && name !== '' ? `step "${name}"` : where;
    return {
      name: typeof name === 'string' ? name : '',
      seconds: this.number(step['seconds'], `${label}.seconds`, 0) ?? defaultStepSeconds,
      client: this.oneOf(step['client'], ['none', 'running', 'restart'] as const, `${label}.client`),
      phase: this.text(step['phase'], `${label}.phase`),
      picks: this.list(step['picks'], `${label}.picks`).flatMap((pick, i) => this.ref(pick, `${label}.picks[${i}]`)),
      live: this.oneOf(step['live'], ['off', 'on', 'hang'] as const, `${label}.live`),
      gameTime: this.number(step['gameTime'], `${label}.gameTime`, 0),
      gold: this.number(step['gold'], `${label}.gold`, 0),
      buy: this.purchases(step['buy'], `${label}.buy`),
      sell: this.purchases(step['sell'], `${label}.sell`),
      kills: this.list(step['kills'], `${label}.kills`).flatMap((kill, i) => this.kill(kill, `${label}.kills[${i}]`)),
      dragons: this.list(step['dragons'], `${label}.dragons`).flatMap((d, i) => this.dragon(d, `${label}.dragons[${i}]`)),
      levels: this.levels(step['levels'], `${label}.levels`),
      spectating: this.flag(step['spectating'], `${label}.spectating`),
      end: this.oneOf(step['end'], ['Win', 'Lose'] as const, `${label}.end`),
    };
  }

  private kill(raw: unknown, where: string): Kill[] {
    if (!isRecord(raw)) {
      this.problems.push(`${where}: must be an object with "killer" and "victim"`);
      return [];
    }
    const killer = this.ref(raw['killer'], `${where}.killer`);
    const victim = this.ref(raw['victim'], `${where}.victim`);
    const assisters = this.list(raw['assisters'], `${where}.assisters`).flatMap((a, i) => this.ref(a, `${where}.assisters[${i}]`));
    if (killer[0] === undefined || victim[0] === undefined) return [];
    const killerMember = this.byChampionId.get(killer[0]);
    const victimMember = this.byChampionId.get(victim[0]);
    if (killerMember?.ally === victimMember?.ally) this.problems.push(`${where}: killer and victim are on the same team`);
    return [{ killer: killer[0], victim: victim[0], assisters }];
  }

  private dragon(raw: unknown, where: string): Dragon[] {
    if (!isRecord(raw)) {
      this.problems.push(`${where}: must be an object with "killer"`);
      return [];
    }
    const killer = this.ref(raw['killer'], `${where}.killer`);
    const type = this.text(raw['type'], `${where}.type`) ?? 'Fire';
    return killer[0] === undefined ? [] : [{ killer: killer[0], type }];
  }

  private purchases(raw: unknown, where: string): Purchase[] {
    if (raw === undefined) return [];
    if (!isRecord(raw)) {
      this.problems.push(`${where}: must map champion names to lists of item names`);
      return [];
    }
    return Object.entries(raw).flatMap(([who, names]) => {
      const member = this.ref(who, `${where}.${who}`);
      const items = this.list(names, `${where}.${who}`).flatMap((name, i) => this.item(name, `${where}.${who}[${i}]`));
      return member[0] === undefined ? [] : [{ member: member[0], items }];
    });
  }

  private levels(raw: unknown, where: string): Map<MemberRef, number> {
    const levels = new Map<MemberRef, number>();
    if (raw === undefined) return levels;
    if (!isRecord(raw)) {
      this.problems.push(`${where}: must map champion names to levels`);
      return levels;
    }
    for (const [who, level] of Object.entries(raw)) {
      const member = this.ref(who, `${where}.${who}`);
      if (typeof level !== 'number' || !Number.isInteger(level) || level < 1 || level > 18) {
        this.problems.push(`${where}.${who}: a level is a whole number from 1 to 18`);
      } else if (member[0] !== undefined) {
        levels.set(member[0], level);
      }
    }
    return levels;
  }

  private champion(raw: unknown, where: string): Champion | undefined {
    if (typeof raw !== 'string') {
      this.problems.push(`${where}: must be a champion name`);
      return undefined;
    }
    const champion = findChampion(this.catalogue, raw);
    if (!champion) this.problems.push(`${where}: no champion named "${raw}" in the ${this.catalogue.version} catalogue`);
    return champion;
  }

  /** A reference to a member of this game, by its champion's name. */
  private ref(raw: unknown, where: string): MemberRef[] {
    const champion = this.champion(raw, where);
    if (!champion) return [];
    if (!this.byChampionId.has(champion.id)) {
      this.problems.push(`${where}: ${champion.name} is not one of this game's players`);
      return [];
    }
    return [champion.id];
  }

  private item(raw: unknown, where: string): number[] {
    const item = typeof raw === 'string' ? findItem(this.catalogue, raw) : undefined;
    if (!item) {
      this.problems.push(`${where}: no item named ${JSON.stringify(raw)} for sale on Summoner's Rift in ${this.catalogue.version}`);
      return [];
    }
    return [item.id];
  }

  private list(raw: unknown, where: string): unknown[] {
    if (raw === undefined) return [];
    if (Array.isArray(raw)) return raw;
    this.problems.push(`${where}: must be a list`);
    return [];
  }

  private number(raw: unknown, where: string, min: number): number | undefined {
    if (raw === undefined) return undefined;
    if (typeof raw === 'number' && Number.isFinite(raw) && raw >= min) return raw;
    this.problems.push(`${where}: must be a number of at least ${min}`);
    return undefined;
  }

  private text(raw: unknown, where: string): string | undefined {
    if (raw === undefined) return undefined;
    if (typeof raw === 'string' && raw !== '') return raw;
    this.problems.push(`${where}: must be a non-empty text`);
    return undefined;
  }

  private flag(raw: unknown, where: string): boolean | undefined {
    if (raw === undefined || typeof raw === 'boolean') return raw;
    this.problems.push(`${where}: must be true or false`);
    return undefined;
  }

  private oneOf<T extends string>(raw: unknown, values: readonly T[], where: string): T | undefined {
    if (raw === undefined) return undefined;
    const found = values.find((value) => value === raw);
    if (found === undefined) this.problems.push(`${where}: must be one of ${values.map((v) => `"${v}"`).join(', ')}`);
    return found;
  }

  private unknownKeys(raw: Json, known: ReadonlySet<string>, where: string): void {
    for (const key of Object.keys(raw)) {
      if (!known.has(key)) this.problems.push(`${where}: unknown field "${key}"`);
    }
  }
}
