// Writes the TypeScript view of the bridge contract, contract/generated/bridge.ts: the contents of
// bridge.json as one constant with literal types, from which the page's typed bridge calls, the
// bundle script and the tests take every name. The host's view (bridge.hpp) comes from CMake.
// Run by the bundle script, the type check and both test configurations, so it never goes stale.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const contractDir = dirname(fileURLToPath(import.meta.url));
export const contractFile = join(contractDir, 'bridge.json');
export const contractModule = join(contractDir, 'generated/bridge.ts');

/** The parsed contract. */
export function readContract() {
  return JSON.parse(readFileSync(contractFile, 'utf8'));
}

/** Writes the module when its text changed, so watchers and incremental builds see no churn. */
export function writeContractModule() {
  const text =
    '// Generated from contract/bridge.json by contract/generate.mjs; edit that file, not this one.\n' +
    `export const bridgeContract = ${JSON.stringify(readContract(), null, 2)} as const;\n`;
  let current;
  try {
    current = readFileSync(contractModule, 'utf8');
  } catch {
    current = undefined;
  }
  if (current === text) return;
  mkdirSync(dirname(contractModule), { recursive: true });
  writeFileSync(contractModule, text);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) writeContractModule();
