// Entry point: the only file that wires data, engine, views and the shell together. It makes the
// page's records, turns the title bar's marked elements into drag regions, and starts the loop.
import { newUpdateOffer } from './app/chrome/updates';
import { isDemoAddress, start } from './app/loop/controller';
import { initialState } from './app/loop/controller-state';
import { newItemSetSender } from './app/loop/send-to-game';
import { newPollTiming } from './app/loop/timing';
import { pageStorage } from './data/catalogue';
import { isShellPresent } from './shell/core';
import { getCurrentWindow, installDragRegions } from './shell/window';

const shellPresent = isShellPresent();
if (shellPresent) installDragRegions(document, getCurrentWindow());

void start({
  state: initialState(isDemoAddress(globalThis.location?.search ?? ''), shellPresent),
  timing: newPollTiming(),
  updateOffer: newUpdateOffer(),
  itemSets: newItemSetSender(pageStorage()),
});
