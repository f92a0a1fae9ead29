// Screenshots of the frame as a player sees it, for a look by eye; asserts nothing.
//   npm run screenshots -- OUT_DIR
// The page is built against the local static-data mirror and shown in Debian's Chromium: the idle
// page without a shell and with a client that refuses the password, the demo game on both tabs, and with a tooltip open, at 1180 x 760 and 900 px.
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
