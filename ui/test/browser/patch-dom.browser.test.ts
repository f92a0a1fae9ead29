// The DOM patch in Chromium: after a patch the live tree reads exactly as the new one, and the
// mutations it made are only those the difference needs (a MutationObserver records them), with
// every unchanged node, images above all, left as it was.
import fc from 'fast-check';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchChromium } from './support/chromium';
import { pageScript } from './support/page-script';

declare global {
  interface Window {
    patchDom: typeof import('../../src/app/dom/patch-dom');
  }
}

interface PatchOutcome {
  html: string;
  /** The live tree equals the new one node for node (attributes in any order, as the document reads them). */
  matches: boolean;
  /** Each mutation as "attributes SPAN data-pin", "characterData 2" or "childList DIV +1 -1". */
  mutations: string[];
  /** Whether each element of the old tree (in document order) is still in the live tree. */
  kept: boolean[];
}

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setContent('<!doctype html><html><body><div id="live"></div></body></html>');
  await page.addScriptTag({ content: await pageScript(new URL('../../src/app/dom/patch-dom.ts', import.meta.url), 'patchDom') });
});
afterAll(async () => {
  await browser.close();
});

/** Puts `before` into the live element, patches it to `after`, and reports what happened. */
function patch(before: string, after: string): Promise<PatchOutcome> {
  return page.evaluate(
    ({ before, after }) => {
      const live = document.getElementById('live')!;
      live.innerHTML = before;
      const old = [...live.querySelectorAll('*')];
      const next = document.createElement('div');
      next.innerHTML = after;
      const observer = new MutationObserver(() => undefined);
      observer.observe(live, { subtree: true, childList: true, attributes: true, characterData: true });
      const reference = next.cloneNode(true);
      window.patchDom.patchChildren(live, next);
      const matches = live.childNodes.length === reference.childNodes.length && [...live.childNodes].every((node, index) => node.isEqualNode(reference.childNodes[index]!));
      const records = observer.takeRecords();
      observer.disconnect();
      const mutations = records.map((record) => {
        if (record.type === 'attributes') return `attributes ${(record.target as Element).tagName} ${record.attributeName}`;
        if (record.type === 'characterData') return `characterData ${record.target.nodeValue}`;
        return `childList ${(record.target as Element).tagName} +${record.addedNodes.length} -${record.removedNodes.length}`;
      });
      return { html: live.innerHTML, matches, mutations, kept: old.map((element) => live.contains(element)) };
    },
    { before, after },
  );
}

describe('patching one tree into another', () => {
  test.each([
    {
      name: 'a changed text: only that text node',
      before: '<div class="tile"><div class="v">12:04</div><div class="k">Game time</div></div>',
      after: '<div class="tile"><div class="v">12:05</div><div class="k">Game time</div></div>',
      mutations: ['characterData 12:05'],
    },
    {
      name: 'a changed attribute: only that attribute',
      before: '<div class="tile lead"><div class="v">3 - 1</div></div>',
      after: '<div class="tile behind"><div class="v">3 - 1</div></div>',
      mutations: ['attributes DIV class'],
    },
    {
      name: 'a removed attribute',
      before: '<button class="pin-auto" data-pin="Zed" type="button">Auto</button>',
      after: '<button class="pin-auto" type="button">Auto</button>',
      mutations: ['attributes BUTTON data-pin'],
    },
    {
      name: 'an added attribute and a changed data attribute',
      before: '<div class="team-row" data-pin="Zed"><span class="item-ic ic" data-item="1001"></span></div>',
      after: '<div class="team-row" data-pin="Ornn" title="Click"><span class="item-ic ic" data-item="3006"></span></div>',
      mutations: ['attributes DIV data-pin', 'attributes DIV title', 'attributes SPAN data-item'],
    },
    {
      name: 'attributes in another order are the same attributes',
      before: '<span class="a" title="t">x</span>',
      after: '<span title="t" class="a">x</span>',
      mutations: [],
    },
    {
      name: 'a changed tag: the element is replaced, its siblings kept',
      before: '<div class="row-mid"><div class="row-name">Zed</div><span class="why">x</span></div>',
      after: '<div class="row-mid"><div class="row-name">Zed</div><div class="why">x</div></div>',
      mutations: ['childList DIV +1 -1'],
    },
    {
      name: 'a text where an element was, and back',
      before: '<div>a<b>b</b></div>',
      after: '<div><b>a</b>b</div>',
      mutations: ['childList DIV +1 -1', 'childList DIV +1 -1'],
    },
    {
      name: 'children added at the end',
      before: '<div class="row-name">Zed</div>',
      after: '<div class="row-name">Zed<span class="badge fed">FED</span><span class="badge threat">killed you x1</span></div>',
      mutations: ['childList DIV +1 -0', 'childList DIV +1 -0'],
    },
    {
      name: 'children removed from the end',
      before: '<div class="row-name">Zed<span class="badge fed">FED</span><span class="badge threat">killed you x1</span></div>',
      after: '<div class="row-name">Zed</div>',
      mutations: ['childList DIV +0 -1', 'childList DIV +0 -1'],
    },
    {
      name: 'an image beside a changed text is not touched',
      before: '<span class="gold-v"><img class="gold-ic" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" alt="">1,200</span>',
      after: '<span class="gold-v"><img class="gold-ic" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" alt="">1,350</span>',
      mutations: ['characterData 1,350'],
    },
    {
      name: 'an image with a new address gets only its address',
      before: '<span class="ic"><img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" alt=""></span>',
      after: '<span class="ic"><img src="data:image/gif;base64,R0lGODlhAgACAAAAACw=" alt=""></span>',
      mutations: ['attributes IMG src'],
    },
    {
      name: 'an equal tree: nothing at all',
      before: '<div class="panel"><div class="panel-h"><span class="t">Enemy team</span></div><img src="data:," alt=""></div>',
      after: '<div class="panel"><div class="panel-h"><span class="t">Enemy team</span></div><img src="data:," alt=""></div>',
      mutations: [],
    },
    {
      name: 'from nothing',
      before: '',
      after: '<div class="idle-box"><h2>Waiting for League</h2></div>',
      mutations: ['childList DIV +1 -0'],
    },
  ])('$name', async ({ before, after, mutations }) => {
    const outcome = await patch(before, after);
    expect(outcome.matches).toBe(true);
    expect(outcome.mutations).toEqual(mutations);
  });

  test('the view container emptied: every old child goes', async () => {
    const outcome = await patch('<div class="idle-box"><h2>Waiting for League</h2></div>text', '');
    expect(outcome).toMatchObject({ html: '', matches: true, mutations: ['childList DIV +0 -1', 'childList DIV +0 -1'] });
  });

  test('only elements that changed tag are replaced; the others are the same nodes as before', async () => {
    const outcome = await patch(
      '<div class="cols"><div><span class="a">1</span><b>2</b></div><div><i>3</i></div></div>',
      '<div class="cols"><div><span class="a">9</span><i>2</i></div><div><i>3</i><i>4</i></div></div>',
    );
    // Old elements in document order: .cols, its first div, span.a, b, its second div, i.
    expect(outcome.kept).toEqual([true, true, true, false, true, true]);
  });

  test('any tree patched into any other reads exactly as the other', async () => {
    const leafText = fc.constantFrom('', 'a', '12', 'x y');
    const attributes = fc.record(
      { class: fc.constantFrom('a', 'b', 'a b'), title: fc.constantFrom('t', 'u'), 'data-pin': fc.constantFrom('Zed', 'Ornn') },
      { requiredKeys: [] },
    );
    const { tree } = fc.letrec<{ tree: string; node: string }>((tie) => ({
      tree: fc.array(tie('node'), { maxLength: 4 }).map((nodes) => nodes.join('')),
      node: fc.oneof(
        { depthSize: 'small', withCrossShrink: true },
        leafText.map((text) => (text === '' ? '<br>' : text)),
        fc.record({ tag: fc.constantFrom('div', 'span', 'b'), attributes, children: tie('tree') }).map(({ tag, attributes, children }) => {
          const attributeText = Object.entries(attributes)
            .map(([name, value]) => ` ${name}="${value}"`)
            .join('');
          return `<${tag}${attributeText}>${children}</${tag}>`;
        }),
      ),
    }));
    await fc.assert(
      fc.asyncProperty(tree, tree, async (before, after) => {
        expect((await patch(before, after)).matches).toBe(true);
      }),
      { numRuns: 200 },
    );
  });
});
