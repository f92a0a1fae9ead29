// Plays a scenario as a simulated game until stopped (Ctrl-C, SIGTERM or "quit"):
//   npm run simulate -- [--scenario FILE] [--lockfile PATH] [--live-port N] [--speed X]
//                       [--step NAME] [--paused] [--certs DIR] [--log-requests]
//                       [--live-hangs] [--wrong-password] [--foreign-certificate]
// The first line printed is one JSON record (lockfile, ports, root certificate path) for programs
// that start the simulator; then one line per step (and, with --log-requests, one per request:
// "request API PATH OUTCOME"). Lines on standard input steer it: "next",
// "seek NAME", "pause", "play", "hang on|off", "password wrong|right", "certificate foreign|trusted",
// "quit".
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { startSimulator, type Faults, type RequestRecord, type Simulator } from './simulator';
import type { WorldState } from './game-state';

const usage =
  'usage: npm run simulate -- [--scenario FILE] [--lockfile PATH] [--live-port N] [--speed X] [--step NAME] ' +
  '[--paused] [--certs DIR] [--log-requests] [--live-hangs] [--wrong-password] [--foreign-certificate]';

const defaultScenario = fileURLToPath(new URL('./scenarios/ranked-draft.json', import.meta.url));
const defaultLockfile = resolve('build/simulator/lockfile');

function fail(message: string): never {
  console.error(`simulator: ${message}\n${usage}`);
  process.exit(2);
}

function describe(world: WorldState, simulator: Simulator): string {
  const client = world.clientRunning ? `client on port ${simulator.lcuPort ?? '?'} in phase ${JSON.stringify(world.phase)}` : 'no client';
  const live = world.live === 'off' ? 'no live game' : world.live === 'hang' ? 'live API hangs' : `live game at ${Math.round(world.game.time)} s`;
  return `step ${world.step}: ${client}, ${live}`;
}

async function main(): Promise<void> {
  let values;
  try {
    ({ values } = parseArgs({
      options: {
        scenario: { type: 'string', default: defaultScenario },
        lockfile: { type: 'string', default: process.env['REVAVUZAD_EVIDIRAD'] || defaultLockfile },
        'live-port': { type: 'string', default: '2999' },
        speed: { type: 'string', default: '1' },
        step: { type: 'string' },
        paused: { type: 'boolean', default: false },
        certs: { type: 'string' },
        'log-requests': { type: 'boolean', default: false },
        'live-hangs': { type: 'boolean', default: false },
        'wrong-password': { type: 'boolean', default: false },
        'foreign-certificate': { type: 'boolean', default: false },
      },
    }));
  } catch (error) {
    fail((error as Error).message);
  }
  const livePort = Number(values['live-port']);
  if (!Number.isInteger(livePort) || livePort < 0 || livePort > 65535) fail(`not a port: ${values['live-port']}`);
  const speed = Number(values.speed);
  if (!(speed > 0) || !Number.isFinite(speed)) fail(`not a speed: ${values.speed}`);

  const simulator = await startSimulator(resolve(values.scenario), {
    lockfilePath: resolve(values.lockfile),
    livePort,
    speed,
    autoplay: !values.paused,
    ...(values.step === undefined ? {} : { startAt: values.step }),
    ...(values.certs === undefined ? {} : { certificateDir: resolve(values.certs) }),
    // A program watching the app (./run) learns from these lines when the app has fetched a step.
    ...(values['log-requests'] ? { onRequest: (record: RequestRecord) => console.log(`request ${record.api} ${record.path} ${record.outcome}`) } : {}),
    faults: {
      liveHangs: values['live-hangs'],
      wrongPassword: values['wrong-password'],
      foreignCertificate: values['foreign-certificate'],
    },
  });

  console.log(
    JSON.stringify({
      scenario: simulator.scenario.title,
      lockfilePath: simulator.lockfilePath,
      livePort: simulator.livePort,
      rootCertPath: simulator.rootCertPath,
    }),
  );
  const lastStep = simulator.scenario.steps.at(-1)?.name;
  const report = (world: WorldState): void => {
    console.log(describe(world, simulator));
    if (world.step === lastStep) console.log('scenario finished; the last step stays until the simulator stops');
  };
  report(simulator.world);
  simulator.onStep(report);

  let stopping = false;
  const stop = async (): Promise<void> => {
    if (stopping) return;
    stopping = true;
    await simulator.stop();
    process.exit(0);
  };
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'] as const) process.once(signal, () => void stop());

  const faultCommands: Readonly<Record<string, Partial<Faults>>> = {
    'hang on': { liveHangs: true },
    'hang off': { liveHangs: false },
    'password wrong': { wrongPassword: true },
    'password right': { wrongPassword: false },
    'certificate foreign': { foreignCertificate: true },
    'certificate trusted': { foreignCertificate: false },
  };
  const commands = createInterface({ input: process.stdin, terminal: false });
  commands.on('line', (line) => {
    const command = line.trim().replace(/\s+/g, ' ');
    const run = async (): Promise<void> => {
      if (command === '') return;
      if (command === 'next' || command === 'n') {
        if ((await simulator.advance()) === undefined) console.log('already at the last step');
      } else if (command.startsWith('seek ')) await simulator.seek(command.slice(5));
      else if (command === 'pause') simulator.pause();
      else if (command === 'play') simulator.play();
      else if (command === 'quit') await stop();
      else if (faultCommands[command]) {
        await simulator.setFaults(faultCommands[command]);
        console.log(`fault set: ${command}`);
      } else console.log(`unknown command: ${command}`);
    };
    run().catch((error: unknown) => console.log(`simulator: ${(error as Error).message}`));
  });
}

main().catch((error: unknown) => {
  console.error(`simulator: ${(error as Error).message}`);
  process.exit(1);
});
