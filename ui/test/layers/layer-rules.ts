// The interface's layers, as a rule over import paths: data imports nothing of ours, the engine
// only data, the app data, engine and the shell's modules, and only the entry file wires them.
// Inside the app every file sits in the folder of its job, and the jobs form layers of their own:
// the loop drives the chrome and the views, the views draw with the DOM helpers, and the DOM
// helpers know no view.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, relative } from 'node:path';

export type Layer = 'data' | 'engine' | 'app' | 'shell' | 'constants' | 'contract' | 'entry';

/** Which layers each layer may import; its own is always allowed. */
export const allowedImports: Readonly<Record<Layer, readonly Layer[]>> = {
  constants: [],
  contract: [],
  data: ['constants'],
  engine: ['data', 'constants'],
  // The page's end of the bridge takes its names from the contract; nothing else speaks it.
  shell: ['constants', 'contract'],
  app: ['data', 'engine', 'shell', 'constants'],
  entry: ['app', 'shell', 'data', 'engine', 'constants'],
};

/** The app's folders, by job. */
export type AppFolder = 'loop' | 'chrome' | 'views' | 'dom';

/** Which of the app's folders each may import; its own is always allowed. */
export const allowedAppImports: Readonly<Record<AppFolder, readonly AppFolder[]>> = {
  dom: [],
  views: ['dom'],
  // The chrome names the tabs and formats the tooltip's figures as the views do.
  chrome: ['views', 'dom'],
  loop: ['chrome', 'views', 'dom'],
};

/** The app folder of a file of the app layer, by its path inside ui/src; undefined outside them. */
export function appFolderOf(path: string): AppFolder | undefined {
  const [top, folder, file] = path.split('/');
  if (top !== 'app' || file === undefined) return undefined;
  return folder === 'loop' || folder === 'chrome' || folder === 'views' || folder === 'dom' ? folder : undefined;
}

/** The layer of a file, by its path inside ui/src (posix separators). */
export function layerOf(path: string): Layer | undefined {
  if (path === 'main.ts') return 'entry';
  if (path === 'build-constants.ts') return 'constants';
  if (path === '../../contract/generated/bridge.ts') return 'contract';
  const top = path.split('/')[0];
  return top === 'data' || top === 'engine' || top === 'app' || top === 'shell' ? top : undefined;
}

/** The module specifiers a source imports or re-exports, side-effect and type-only imports included. */
export function importSpecifiers(source: string): string[] {
  const pattern = /(?:^|[\s;])(?:import|export)\s+(?:type\s+)?(?:[^'";]*?\sfrom\s+)?['"]([^'"]+)['"]/g;
  return [...source.matchAll(pattern)].map((match) => match[1] ?? '');
}

export interface Violation {
  readonly file: string;
  readonly specifier: string;
  readonly reason: string;
}

/** Every import that crosses a layer the wrong way, or leaves ui/src, in `files` (path -> source). */
export function layerViolations(files: ReadonlyMap<string, string>): Violation[] {
  const violations: Violation[] = [];
  for (const [file, source] of files) {
    const from = layerOf(file);
    for (const specifier of importSpecifiers(source)) {
      if (!specifier.startsWith('.')) {
        violations.push({ file, specifier, reason: 'imports a package; the interface bundles only its own code' });
        continue;
      }
      const target = posix.normalize(posix.join(posix.dirname(file), specifier));
      const to = layerOf(target.endsWith('.ts') ? target : `${target}.ts`);
      if (from === undefined || to === undefined) {
        violations.push({ file, specifier, reason: 'outside the known layers' });
      } else if (from !== to && !allowedImports[from].includes(to)) {
        violations.push({ file, specifier, reason: `${from} may not import ${to}` });
      } else if (from === 'app' && to === 'app') {
        const reason = appFolderViolation(file, target);
        if (reason !== undefined) violations.push({ file, specifier, reason });
      }
    }
  }
  return violations;
}

/** Why an import between two files of the app breaks the folders' rule, or undefined when it keeps it. */
function appFolderViolation(file: string, target: string): string | undefined {
  const from = appFolderOf(file);
  const to = appFolderOf(target);
  if (from === undefined || to === undefined) return 'outside the app\'s job folders';
  return from === to || allowedAppImports[from].includes(to) ? undefined : `${from} may not import ${to}`;
}

/** Where a file of the app declares a module-level `let`. */
export interface ModuleLet {
  readonly file: string;
  readonly line: number;
}

/**
 * Every module-level `let` in the app's files of `files` (path -> source). The app keeps no state
 * of its own in a module: what lives across calls is in a record the entry file makes, or in a
 * map keyed by the element that owns it. The sources are formatted, so a module-level statement,
 * and only one, starts at the line's first column.
 */
export function moduleLevelLets(files: ReadonlyMap<string, string>): ModuleLet[] {
  const found: ModuleLet[] = [];
  for (const [file, source] of files) {
    if (layerOf(file) !== 'app') continue;
    source.split('\n').forEach((text, index) => {
      if (/^(?:export\s+)?let\s/.test(text)) found.push({ file, line: index + 1 });
    });
  }
  return found;
}

/** The .ts files under `root`, by their path inside it. */
export function readSources(root: string): Map<string, string> {
  const files = new Map<string, string>();
  const walk = (dir: string): void => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith('.ts')) files.set(relative(root, path).split('\\').join('/'), readFileSync(path, 'utf8'));
    }
  };
  walk(root);
  return files;
}

export const sourceRoot = join(dirname(new URL(import.meta.url).pathname), '../../src');
