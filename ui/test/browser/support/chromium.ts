// Debian's Chromium, driven by Playwright; a browser is never downloaded.
import { chromium, type Browser } from 'playwright-core';

export const chromiumPath = '/usr/bin/chromium';

export function launchChromium(): Promise<Browser> {
  // Root (as in CI containers) cannot use Chromium's sandbox; the page is our own, on loopback.
  return chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
}
