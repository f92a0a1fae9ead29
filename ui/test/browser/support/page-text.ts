// What a player sees of the drawn page: texts and classes of the elements a selector finds.
import type { Page } from 'playwright-core';

/** The text of every element `selector` finds, in document order. */
export function textsOf(page: Page, selector: string): Promise<string[]> {
  return page.$$eval(selector, (elements) => elements.map((element) => element.textContent ?? ''));
}

/** The class list of every element `selector` finds, in document order. */
export function classesOf(page: Page, selector: string): Promise<string[][]> {
  return page.$$eval(selector, (elements) => elements.map((element) => [...element.classList]));
}

/** How many elements `selector` finds. */
export function countOf(page: Page, selector: string): Promise<number> {
  return page.$$eval(selector, (elements) => elements.length);
}
