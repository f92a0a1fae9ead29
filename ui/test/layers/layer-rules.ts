// The interface's layers, as a rule over import paths: data imports nothing of ours, the engine
// only data, the app data, engine and the shell's modules, and only the entry file wires them.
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
      }
    }
  }
  return violations;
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
