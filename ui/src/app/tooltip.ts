// The item tooltip (filled in below).
import { requireElement } from './widgets';

/** Hides the tooltip; the hover tracking keeps the item it last showed. */
export function hideTip(): void {
  requireElement('#tip').hidden = true;
}
