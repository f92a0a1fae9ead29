import { describe, expect, test } from 'vitest';
import { appFolderOf, importSpecifiers, layerOf, layerViolations, readSources, sourceRoot } from './layer-rules';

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
