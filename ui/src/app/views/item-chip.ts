// An item as a chip: icon, name and price, naming the item so the tooltip shows over it.
import { itemIconUrl, type Item, type StaticData } from '../../data/catalogue';
import { makeElement, makeGoldValue, makeIcon } from '../dom/widgets';

/** The chip of `item`, with `extra` (a tag, a mark) at its end when one is given. */
export function makeItemChip(S: StaticData, item: Item, extra?: HTMLElement): HTMLSpanElement {
  const chip = makeElement('span', 'rec-item');
  chip.dataset['item'] = String(item.id);
  chip.append(makeIcon(itemIconUrl(S, item.id), 'chip-ic'), item.name, makeGoldValue(item.gold, 'price'));
  if (extra) chip.append(extra);
  return chip;
}
