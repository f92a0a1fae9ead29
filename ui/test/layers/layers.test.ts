import { describe, expect, test } from 'vitest';
import { appFolderOf, importSpecifiers, layerOf, layerViolations, moduleLevelLets, readSources, sourceRoot } from './layer-rules';

describe('the interface layers', () => {
  test('no file of ui/src imports across a layer the wrong way', () => {
    const files = readSources(sourceRoot);
    expect(files.size).toBeGreaterThan(20);
    expect(layerViolations(files)).toEqual([]);
  });

  test('every file of the app sits in the folder of its job', () => {
    const files = [...readSources(sourceRoot).keys()];
    expect(files.filter((file) => layerOf(file) === 'app' && appFolderOf(file) === undefined)).toEqual([]);
  });

  test('no file of the app keeps state in a module-level `let`', () => {
    expect(moduleLevelLets(readSources(sourceRoot))).toEqual([]);
  });

  test.each([
    ['app/dom/widgets.ts', 'let windowless: Document | undefined;', 2],
    ['app/chrome/tooltip.ts', 'export let tracking = 0;', 2],
    ['app/loop/poll.ts', 'function f() {}\nlet count = 0;', 3],
  ])('%s with `%s` is refused: a module-level let', (file, text, line) => {
    expect(moduleLevelLets(new Map([[file, `// a slip\n${text}\n`]]))).toEqual([{ file, line }]);
  });

  test.each([
    ['app/loop/poll.ts', 'function f() {\n  let count = 0;\n  return count;\n}', 'a let inside a function'],
    ['app/dom/widgets.ts', 'const letters = 1;\nconst outlet = 2;', 'a name that starts with let'],
    ['shell/core.ts', 'let nextChannelId = 1;', 'a let outside the app'],
  ])('%s passes with %s', (file, text) => {
    expect(moduleLevelLets(new Map([[file, text]]))).toEqual([]);
  });

  test.each([
    ['data/census.ts', "import { rankThreats } from '../engine/threats';", 'data may not import engine'],
    ['data/census.ts', "import type { ViewState } from '../app/view-state';", 'data may not import app'],
    ['engine/planner.ts', "export { render } from '../app/render';", 'engine may not import app'],
    ['engine/planner.ts', "import '../shell/window';", 'engine may not import shell'],
    ['app/loop/render.ts', "import { start } from '../../main';", 'app may not import entry'],
    ['shell/core.ts', "import { findItem } from '../data/catalogue';", 'shell may not import data'],
    ['app/loop/render.ts', "import { x } from '../../../test/fixtures/static-data';", 'outside the known layers'],
    ['app/loop/poll.ts', "import { bridgeContract } from '../../../../contract/generated/bridge';", 'app may not import contract'],
    ['app/views/teams-view.ts', "import { togglePin } from '../loop/controller';", 'views may not import loop'],
    ['app/views/build-view.ts', "import { updateSplash } from '../chrome/splash';", 'views may not import chrome'],
    ['app/dom/widgets.ts', "import type { ViewState } from '../views/view-state';", 'dom may not import views'],
    ['app/dom/panel-memo.ts', "import { render } from '../loop/controller';", 'dom may not import loop'],
    ['app/chrome/chrome.ts', "import { poll } from '../loop/controller';", 'chrome may not import loop'],
    ['app/views/teams-view.ts', "import { x } from '../stray';", "outside the app's job folders"],
    ['data/census.ts', "import { build } from 'esbuild';", 'imports a package; the interface bundles only its own code'],
  ])('%s with `%s` is refused: %s', (file, line, reason) => {
    expect(layerViolations(new Map([[file, `// a slip\n${line}\n`]]))).toEqual([
      { file, specifier: expect.any(String), reason },
    ]);
  });

  test('allowed imports pass, across lines and with type-only and side-effect forms', () => {
    const source = [
      "import {\n  buildGameContext,\n  type GameContext,\n} from '../../engine/live-context';",
      "import type { StaticData } from '../../data/catalogue';",
      "import '../../shell/window';",
      "import { programVersion } from '../../build-constants';",
      "import type { ViewState } from '../views/view-state';",
      "import type { PanelMemo } from '../dom/panel-memo';",
    ].join('\n');
    expect(importSpecifiers(source)).toEqual([
      '../../engine/live-context',
      '../../data/catalogue',
      '../../shell/window',
      '../../build-constants',
      '../views/view-state',
      '../dom/panel-memo',
    ]);
    expect(layerViolations(new Map([['app/loop/controller.ts', source]]))).toEqual([]);
  });
});
