// The bundled static-data snapshot, which scenarios name champions and items against, so a
// simulated game only ever shows champions and items that the app's catalogue knows.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildStaticData, type StaticData } from '../../ui/src/data/catalogue';

export const simulatedGameVersion = '14.10.1';

const snapshotDir = fileURLToPath(new URL(`../ddragon/${simulatedGameVersion}/`, import.meta.url));

let loaded: StaticData | undefined;

export function bundledCatalogue(): StaticData {
  loaded ??= buildStaticData(simulatedGameVersion, {
    champs: dataOf(`${snapshotDir}champion.json`),
    items: dataOf(`${snapshotDir}item.json`),
  });
  return loaded;
}

function dataOf(path: string): Record<string, unknown> {
  return (JSON.parse(readFileSync(path, 'utf8')) as { data: Record<string, unknown> }).data;
}
