// What a poll's draw costs the page's main thread: the practice-tool capture, one second more on
// the game clock each poll, drawn as the page draws it (unchanged panels kept) and as a build of
// every panel patched in whole, alternating in the same page so both meet the same load.
//   npm run bench:redraw -- [--polls N]
// Prints figures only.
import { practiceToolSnapshot } from '../test/fixtures/game-captures';
import { luxStatsFile } from '../test/fixtures/meta-files';
import { launchChromium } from '../test/browser/support/chromium';
import { harnessNow, openViewsPage } from '../test/browser/support/views-page';

const pollsArg = process.argv.indexOf('--polls');
const polls = pollsArg >= 0 ? Number(process.argv[pollsArg + 1]) : 400;

const browser = await launchChromium();
try {
  const page = await openViewsPage(browser);
  await page.evaluate(({ file, now }) => window.viewsHarness.useMeta(file, now), { file: luxStatsFile(), now: harnessNow });
  for (const tab of ['teams', 'build'] as const) {
    const figures = await page.evaluate(
      ({ snap, polls, tab }) => {
        const h = window.viewsHarness;
        const base = h.liveView(snap);
        const at = (second: number): typeof base => ({ ...h.liveView(snap), ctx: base.ctx && { ...base.ctx, gameTime: base.ctx.gameTime + second } });
        // The view states are built before any clock starts: the figures time the draws alone, in
        // blocks of polls, since the page's clock is coarse for one draw.
        const block = 20;
        const keptStates = Array.from({ length: polls }, (_, i) => at(i + 1));
        const wholeStates = Array.from({ length: polls }, (_, i) => at(i + 1));
        let kept = 0;
        let whole = 0;
        h.draw(at(0), { tab });
        for (let first = 0; first < polls; first += block) {
          let started = performance.now();
          for (let i = first; i < first + block && i < polls; i++) h.draw(keptStates[i], { tab });
          kept += performance.now() - started;
          started = performance.now();
          for (let i = first; i < first + block && i < polls; i++) h.drawWhole(wholeStates[i]!, { tab });
          whole += performance.now() - started;
        }
        return { kept: kept / polls, whole: whole / polls };
      },
      { snap: practiceToolSnapshot(), polls, tab },
    );
    console.log(
      `${tab}: ${polls} polls, per poll ${figures.kept.toFixed(3)} ms with unchanged panels kept, ` +
        `${figures.whole.toFixed(3)} ms built and patched whole; ratio ${(figures.kept / figures.whole).toFixed(3)}`,
    );
  }
} finally {
  await browser.close();
}
