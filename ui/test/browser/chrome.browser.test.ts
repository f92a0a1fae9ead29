import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import {
  emitEvent,
  heldCount,
  recordedKeys,
  recordedServiceCalls,
  serviceKey,
  settleHeld,
  type RecordedCall,
  type ServiceScript,
} from './support/fake-shell';
import { launchChromium, markView, shownView, until, viewStillMarked, withFrame } from './support/frame-page';

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
});

const sixHours = 6 * 60 * 60 * 1000;
const offer = { version: '0.3.1', currentVersion: '0.3.0', notes: 'fixes', date: '2024-05-21T10:00:00Z' };

/** Waits until the chrome is set up: the version label is the first thing it writes. */
async function untilChromeReady(page: Page): Promise<void> {
  await until(() => page.locator('#tb-ver').textContent(), (text) => text !== '');
}

async function serviceKeys(page: Page): Promise<string[]> {
  return (await recordedServiceCalls(page)).map(serviceKey);
}

async function callsOf(page: Page, key: string): Promise<RecordedCall[]> {
  return (await recordedServiceCalls(page)).filter((call) => serviceKey(call) === key);
}

async function pinState(page: Page): Promise<boolean> {
  return page.locator('#tb-pin').evaluate((pin) => pin.classList.contains('pinned'));
}

async function updateButton(page: Page): Promise<{ hidden: boolean; text: string; disabled: boolean }> {
  return page.locator('#tb-upd').evaluate((button) => ({
    hidden: (button as HTMLButtonElement).hidden,
    text: button.textContent ?? '',
    disabled: (button as HTMLButtonElement).disabled,
  }));
}

/** Runs the clock past the first check and waits until the offer is shown. */
async function untilOffered(page: Page): Promise<void> {
  await untilChromeReady(page);
  await page.clock.runFor(4000);
  await until(() => updateButton(page), (button) => !button.hidden);
}

/** The channel the page opened for the download's progress. */
async function downloadChannel(page: Page): Promise<number> {
  const [call] = await until(
    () => callsOf(page, 'update.download_and_install'),
    (calls) => calls.length > 0,
  );
  return call?.args?.['channel'] as number;
}

async function untilText(page: Page, text: string): Promise<void> {
  await until(() => updateButton(page), (button) => button.text === text);
}

// The update tests run offline: the catalogue never loads, so no poll shares the fake clock and
// only the chrome's own timers run.
const updateFrame = (services: ServiceScript) => ({ script: {}, services, offline: true });

describe('the window buttons', () => {
  test('pinning twice: each click waits for the call, a refused call is ignored, the class follows the flag', async () => {
    const services: ServiceScript = { 'window.set_always_on_top': 'held' };
    await withFrame(browser, { script: {}, services }, async (page) => {
      await untilChromeReady(page);
      await page.click('#tb-pin');
      await until(() => heldCount(page), (count) => count === 1);
      expect(await pinState(page)).toBe(false);
      await settleHeld(page, { value: null });
      await until(() => pinState(page), (pinned) => pinned);

      await page.click('#tb-pin');
      await until(() => heldCount(page), (count) => count === 1);
      expect(await pinState(page)).toBe(true);
      await settleHeld(page, { error: 'the window manager refused' });
      await until(() => pinState(page), (pinned) => !pinned);

      const values = (await callsOf(page, 'window.set_always_on_top')).map((call) => call.args?.['value']);
      expect(values).toEqual([true, false]);
    });
  });

  test('minimise and close go to the window service', async () => {
    const services: ServiceScript = { 'window.minimize': { value: null }, 'window.close': { value: null } };
    await withFrame(browser, { script: {}, services }, async (page) => {
      await untilChromeReady(page);
      await page.click('#tb-min');
      await page.click('#tb-close');
      expect(await until(() => serviceKeys(page), (calls) => calls.length >= 2)).toEqual(['window.minimize', 'window.close']);
    });
  });

  test('a press on the title moves the window and a second press maximises it; a button keeps its click', async () => {
    const services: ServiceScript = {
      'window.start_dragging': { value: null },
      'window.toggle_maximize': { value: null },
      'window.minimize': { value: null },
    };
    await withFrame(browser, { script: {}, services }, async (page) => {
      await untilChromeReady(page);
      await page.dblclick('.tb-title');
      await page.click('#tb-min');
      expect(await until(() => serviceKeys(page), (calls) => calls.length >= 3)).toEqual([
        'window.start_dragging',
        'window.toggle_maximize',
        'window.minimize',
      ]);
    });
  });

  test('in an ordinary browser: the pin only toggles its class, minimise does nothing, close closes the page', async () => {
    // Offline, so that no poll runs on the clock while six hours pass.
    await withFrame(browser, { offline: true }, async (page) => {
      await untilChromeReady(page);
      await page.evaluate(() => {
        window.close = () => document.body.setAttribute('data-test-closed', '');
      });
      await page.click('#tb-pin');
      await until(() => pinState(page), (pinned) => pinned);
      await page.click('#tb-pin');
      await until(() => pinState(page), (pinned) => !pinned);
      await page.click('#tb-min');
      expect(await page.locator('body[data-test-closed]').count()).toBe(0);
      await page.click('#tb-close');
      expect(await page.locator('body[data-test-closed]').count()).toBe(1);
      await page.clock.runFor(sixHours);
      expect(await updateButton(page)).toEqual({ hidden: true, text: '', disabled: false });
    });
  });
});

describe('the tabs', () => {
  test('in the idle view a tab click redraws at once, starts no poll, and both tabs show the idle page', async () => {
    await withFrame(browser, { script: {} }, async (page) => {
      await until(() => shownView(page), (shown) => shown.phase === 'idle' && shown.idleText !== undefined);
      const before = await recordedKeys(page);
      for (const tab of ['build', 'teams', 'build']) {
        await markView(page);
        await page.click(`#tabs .tab[data-tab="${tab}"]`);
        expect(await viewStillMarked(page)).toBe(false);
        expect(await shownView(page)).toEqual({ phase: 'idle', idleText: 'Waiting for League' });
        expect(await page.locator('#tabs .tab.active').getAttribute('data-tab')).toBe(tab);
      }
      expect(await recordedKeys(page)).toEqual(before);
    });
  });
});

describe('the update checks', () => {
  test('the first check comes 4000 ms after set-up; an offer shows the button and no later check asks again', async () => {
    await withFrame(browser, updateFrame({ 'update.check': { value: offer } }), async (page) => {
      await untilChromeReady(page);
      await page.clock.runFor(3999);
      expect(await serviceKeys(page)).toEqual([]);
      await page.clock.runFor(1);
      await until(() => updateButton(page), (button) => !button.hidden);
      expect(await updateButton(page)).toEqual({ hidden: false, text: 'Update to v0.3.1', disabled: false });
      await page.clock.runFor(3 * sixHours);
      expect(await serviceKeys(page)).toEqual(['update.check']);
      expect((await updateButton(page)).text).toBe('Update to v0.3.1');
    });
  });

  test.each([
    { name: 'no update', answer: { value: null } },
    { name: 'a failed check', answer: { error: 'could not reach the update server' } },
  ])('$name shows nothing; the next check comes six hours after set-up', async ({ answer }) => {
    await withFrame(browser, updateFrame({ 'update.check': answer }), async (page) => {
      await untilChromeReady(page);
      await page.clock.runFor(4000);
      await until(() => serviceKeys(page), (calls) => calls.length === 1);
      await page.clock.runFor(sixHours - 4000 - 1);
      expect(await serviceKeys(page)).toEqual(['update.check']);
      expect((await updateButton(page)).hidden).toBe(true);
      await page.clock.runFor(1);
      await until(() => serviceKeys(page), (calls) => calls.length === 2);
      expect((await updateButton(page)).hidden).toBe(true);
    });
  });
});

describe('the update button', () => {
  const downloading: ServiceScript = {
    'update.check': { value: offer },
    'update.download_and_install': 'held',
    'process.restart': { value: null },
  };

  test('with a content length: percentages (12.5 rounds up), "Installing...", then the relaunch; a second click starts nothing', async () => {
    await withFrame(browser, updateFrame(downloading), async (page) => {
      await untilOffered(page);
      await page.click('#tb-upd');
      expect(await updateButton(page)).toEqual({ hidden: false, text: 'Downloading...', disabled: true });
      const channel = await downloadChannel(page);
      await page.locator('#tb-upd').dispatchEvent('click');
      await emitEvent(page, channel, { event: 'Started', data: { contentLength: 800 } });
      expect((await updateButton(page)).text).toBe('Downloading...');
      const shown: string[] = [];
      for (const chunk of [60, 40, 300, 400]) {
        await emitEvent(page, channel, { event: 'Progress', data: { chunkLength: chunk } });
        shown.push((await updateButton(page)).text);
      }
      expect(shown).toEqual(['Downloading 8%', 'Downloading 13%', 'Downloading 50%', 'Downloading 100%']);
      await emitEvent(page, channel, { event: 'Finished' });
      expect(await updateButton(page)).toEqual({ hidden: false, text: 'Installing...', disabled: true });
      expect(await serviceKeys(page)).toEqual(['update.check', 'update.download_and_install']);
      expect((await callsOf(page, 'update.download_and_install'))[0]?.args?.['version']).toBe('0.3.1');
      await settleHeld(page, { value: null });
      await until(() => serviceKeys(page), (calls) => calls.includes('process.restart'));
      expect(await serviceKeys(page)).toEqual(['update.check', 'update.download_and_install', 'process.restart']);
    });
  });

  test('without a content length the text stays "Downloading..." until "Installing..."', async () => {
    await withFrame(browser, updateFrame(downloading), async (page) => {
      await untilOffered(page);
      await page.click('#tb-upd');
      const channel = await downloadChannel(page);
      await emitEvent(page, channel, { event: 'Started', data: {} });
      for (const chunk of [1024, 65536, 9]) {
        await emitEvent(page, channel, { event: 'Progress', data: { chunkLength: chunk } });
        expect((await updateButton(page)).text).toBe('Downloading...');
      }
      await emitEvent(page, channel, { event: 'Finished' });
      expect((await updateButton(page)).text).toBe('Installing...');
    });
  });

  test.each([
    { name: 'a failed download', services: { ...downloading }, fail: 'download' },
    { name: 'a failed relaunch', services: { ...downloading, 'process.restart': { error: 'could not start the program' } }, fail: 'relaunch' },
  ])('$name: warning "update failed", "Update failed - try again", and a click retries the same offer', async ({ services, fail }) => {
    await withFrame(browser, updateFrame(services), async (page) => {
      const warnings: string[] = [];
      page.on('console', (message) => {
        if (message.type() === 'warning') warnings.push(message.text());
      });
      await untilOffered(page);
      await page.click('#tb-upd');
      await downloadChannel(page);
      await settleHeld(page, fail === 'download' ? { error: 'the signature does not verify' } : { value: null });
      await untilText(page, 'Update failed - try again');
      expect((await updateButton(page)).disabled).toBe(false);
      expect(warnings).toHaveLength(1);
      expect(warnings[0]).toMatch(/^update failed/);
      expect(warnings[0]).toContain(fail === 'download' ? 'the signature does not verify' : 'could not start the program');

      await page.click('#tb-upd');
      expect(await updateButton(page)).toEqual({ hidden: false, text: 'Downloading...', disabled: true });
      const downloads = await until(() => callsOf(page, 'update.download_and_install'), (calls) => calls.length === 2);
      expect(downloads.map((call) => call.args?.['version'])).toEqual(['0.3.1', '0.3.1']);
      expect((await serviceKeys(page)).filter((key) => key === 'update.check')).toHaveLength(1);
    });
  });
});
