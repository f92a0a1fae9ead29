// The view floor's page: a still copy of the app's drawn view of the live game, taken from the
// running app, and every change its polls made to it over some seconds, each with its time. The
// floor program (tools/measure/floor) shows the copy and replays the changes as the app made them
// (tools/measure/floor/view-floor.js): what WebKit alone costs to show and redraw the app's view.
import { cp, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Simulator } from '../simulator/simulator';
import { launchApp, repoRoot } from '../harness/app';
import type { Display } from '../harness/display';
import { waitForFirstView } from '../harness/page_view';
import { delay } from '../harness/processes';
import { gameEnvironment } from '../harness/simulated_game';

/** The page's mark after the frame that first paints the copy. */
export const viewFloorMark = 'floor:first-view';

/** Where the copy comes from: an automation build following the simulated game, and its interface files. */
export interface CopyFrom {
  app: string;
  home: string;
  simulator: Simulator;
  /** The step the game plays from while the app follows it. */
  step: string;
  /** The interface as the app carries it (style sheet, typeface, pictures). */
  uiAssets: string;
}

/** A still copy of the app's live view and its changes, for the floor program to show. */
export interface ViewCopy {
  /** The copy replaying every change the app made. */
  page: string;
  /** Changes recorded, over how many seconds. */
  changes: number;
  seconds: number;
}

/**
 * Takes the view floor's copy from the app following the playing game: the document's body as
 * drawn, then every change the app's polls make to it over `seconds`, each list with its time.
 */
export async function copyLiveView(display: Display, from: CopyFrom, folder: string, seconds: number): Promise<ViewCopy> {
  const { simulator } = from;
  await simulator.seek(from.step);
  simulator.play();
  const app = await launchApp(display, { binary: from.app, home: from.home, env: gameEnvironment(simulator) });
  let copy: { body: string; lang: string; batches: { atMs: number; changes: unknown[] }[]; splash: string | null };
  try {
    await waitForFirstView(app.session);
    await delay(3000);
    copy = await app.session.execute(
      `const [seconds] = arguments;
       const body = document.body;
       // Child indices from the body; none for a node no longer in the document.
       const pathOf = (node) => {
         const path = [];
         for (let at = node; at !== body; at = at.parentNode) {
           if (!at || !at.parentNode) return null;
           path.unshift(Array.prototype.indexOf.call(at.parentNode.childNodes, at));
         }
         return path;
       };
       const started = performance.now();
       const batches = [];
       const observer = new MutationObserver((records) => {
         const changes = [];
         for (const record of records) {
           const path = pathOf(record.target);
           if (!path) continue;
           if (record.type === 'characterData') changes.push({ kind: 'text', path, value: record.target.data });
           else if (record.type === 'attributes') changes.push({ kind: 'attribute', path, name: record.attributeName, value: record.target.getAttribute(record.attributeName) });
           else changes.push({ kind: 'children', path, value: record.target.innerHTML });
         }
         if (changes.length > 0) batches.push({ atMs: performance.now() - started, changes });
       });
       const html = body.innerHTML;
       observer.observe(body, { subtree: true, childList: true, attributes: true, characterData: true });
       await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
       observer.disconnect();
       const splash = performance.getEntriesByType('resource').map((entry) => entry.name).find((name) => name.includes('/img/champion/splash/')) ?? null;
       return { body: html, lang: document.documentElement.lang, batches, splash };`,
      seconds,
    );
  } finally {
    await app.stop();
    simulator.pause();
  }
  await mkdir(folder, { recursive: true });
  await cp(join(from.uiAssets, 'style.css'), join(folder, 'style.css'));
  await cp(join(from.uiAssets, 'assets'), join(folder, 'assets'), { recursive: true });
  await cp(join(repoRoot, 'tools/measure/floor/view-floor.js'), join(folder, 'view-floor.js'));
  await writeFile(join(folder, 'changes.js'), `const viewChanges = ${JSON.stringify({ periodMs: seconds * 1000, splash: copy.splash, batches: copy.batches })};\n`);
  const page = join(folder, 'view.html');
  await writeFile(
    page,
    `<!doctype html><html lang="${copy.lang}"><head><meta charset="utf-8"><link rel="stylesheet" href="style.css"></head>` +
      `<body>${copy.body}<script src="changes.js"></script><script src="view-floor.js"></script></body></html>`,
  );
  return { page, changes: copy.batches.reduce((sum, batch) => sum + batch.changes.length, 0), seconds };
}

/** The copy's first pass in the floor program: changes applied, those that found no node, and each change list's frame in ms. */
export interface Replay {
  applied: number;
  missed: number;
  frames: number[];
}

/** Whether the copy replays, and what drawing each poll's changes takes WebKit alone. */
export async function replayCheck(display: Display, floorBinary: string, home: string, view: ViewCopy): Promise<Replay> {
  const floor = await launchApp(display, { binary: floorBinary, args: ['--page', view.page], home });
  try {
    await delay(view.seconds * 1000 + 1500);
    return await floor.session.execute<Replay>(`return globalThis.viewFloorReplay ?? { applied: 0, missed: 0, frames: [] };`);
  } finally {
    await floor.stop();
  }
}

