// Screenshots of the frame as a player sees it, for a look by eye; asserts nothing.
//   npm run screenshots -- OUT_DIR
// The page is built against the local static-data mirror and shown in Debian's Chromium: the idle
// page without a shell and with a client that refuses the password, champion select's Build tab
// before and after "Send to game", the demo game on both tabs, and with a tooltip open, at
// 1180 x 760 and 900 px.
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startMirror } from '../../../tools/mirror/mirror.mjs';
import { launchChromium } from './support/chromium';
import { serveFolder } from './support/static-server';

const root = fileURLToPath(new URL('../../../', import.meta.url));
const outDir = resolve(process.argv[2] ?? 'build/screenshots');
await mkdir(outDir, { recursive: true });

const mirror = await startMirror({ dir: join(root, 'tools/ddragon'), port: 0 });
const bundle = await mkdtemp(join(tmpdir(), 'rarezaru-page-'));
await promisify(execFile)(process.execPath, ['ui/build.mjs', '--out', bundle, '--data-dragon-url', mirror.url], { cwd: root });
const site = await serveFolder(bundle);
const browser = await launchChromium();
try {
  for (const width of [1180, 900]) {
    const context = await browser.newContext({ viewport: { width, height: 760 } });
    const page = await context.newPage();
    await page.goto(`${site.url}/index.html`);
    await page.waitForSelector('#view .idle-box');
    await page.screenshot({ path: join(outDir, `idle-${width}.png`) });
    // A running client that refuses the password: a bridge whose every call fails as the host's does.
    const refused = await context.newPage();
    await refused.addInitScript(() => {
      const bridge = { call: () => Promise.reject('lcu 401 Unauthorized'), listen: () => () => undefined };
      Object.defineProperty(window, '__rarezaruBridge', { value: Object.freeze(bridge) });
    });
    await refused.goto(`${site.url}/index.html`);
    await refused.waitForSelector('#view .idle-problem');
    await refused.screenshot({ path: join(outDir, `idle-refused-${width}.png`) });
    await refused.close();
    // Champion select with the player locked in on a client that takes the item set: the Build tab
    // before and after "Send to game".
    const select = await context.newPage();
    await select.addInitScript(() => {
      const member = (cellId: number, championId: number, assignedPosition = '') => ({ cellId, championId, assignedPosition });
      const session = {
        localPlayerCellId: 3,
        myTeam: [member(0, 86, 'top'), member(1, 64, 'jungle'), member(2, 0, 'middle'), member(3, 222, 'bottom'), member(4, 412, 'utility')],
        theirTeam: [member(5, 122), member(6, 0), member(7, 238), member(8, 0), member(9, 0)],
      };
      const answers: Record<string, (args: { path?: string }) => Promise<string>> = {
        live_get: () => Promise.reject('Failed to connect to 127.0.0.1 port 2999: Connection refused'),
        lcu_get: (args) => Promise.resolve(JSON.stringify(args.path === '/lol-gameflow/v1/gameflow-phase' ? 'ChampSelect' : session)),
        read_meta: () => Promise.reject('no-meta'),
        send_item_set: () => new Promise((resolve) => setTimeout(() => resolve('null'), 300)),
      };
      const bridge = {
        call: (text: string) => {
          const { name, args } = JSON.parse(text) as { name: string; args: { path?: string } };
          return answers[name]?.(args) ?? Promise.reject(`command ${name} not found`);
        },
        listen: () => () => undefined,
      };
      Object.defineProperty(window, '__rarezaruBridge', { value: Object.freeze(bridge) });
    });
    await select.goto(`${site.url}/index.html`);
    await select.waitForSelector('#view[data-phase="pregame"] .team-row');
    await select.click('#tabs .tab[data-tab="build"]');
    await select.waitForSelector('#view [data-send-to-game="send"]');
    await select.screenshot({ path: join(outDir, `send-to-game-before-${width}.png`) });
    await select.click('#view [data-send-to-game="send"]');
    await select.waitForSelector('#view .send-line.sent');
    await select.screenshot({ path: join(outDir, `send-to-game-after-${width}.png`) });
    await select.close();
    await page.goto(`${site.url}/index.html?demo`);
    await page.waitForSelector('#view[data-phase="live"]');
    await page.waitForTimeout(600);
    await page.screenshot({ path: join(outDir, `demo-teams-${width}.png`) });
    await page.click('#tabs .tab[data-tab="build"]');
    await page.screenshot({ path: join(outDir, `demo-build-${width}.png`) });
    await page.evaluate(() => {
      const spot = document.createElement('span');
      spot.dataset['item'] = '3157';
      spot.style.cssText = 'position:fixed;left:380px;top:300px;width:10px;height:10px;z-index:50';
      document.body.append(spot);
    });
    await page.mouse.move(385, 305);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(outDir, `tooltip-${width}.png`) });
    await context.close();
  }
  console.log(outDir);
} finally {
  await browser.close();
  await Promise.all([site.close(), mirror.close()]);
  await rm(bundle, { recursive: true, force: true });
}
