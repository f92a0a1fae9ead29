#!/usr/bin/env node
// Prints how long building the catalogue from the raw 14.10.1 snapshot takes: the median of
// many runs, for the build alone and for parsing the cached JSON text plus the build (what a
// start on a known version does). Asserts nothing.
//   node ui/bench/catalogue.bench.mjs [--runs N]
import { performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';
import { importTypeScript, snapshotData, snapshotVersion as version } from './bench-support.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '200' } } });
const runs = Math.max(1, Number(values.runs) || 200);

const { buildStaticData } = await importTypeScript('../src/data/catalogue.ts');
const champs = snapshotData('champion.json');
const items = snapshotData('item.json');
const cachedText = JSON.stringify({ champs, items });

function median(task) {
  for (let i = 0; i < Math.min(20, runs); i += 1) task(); // warm-up
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    task();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const mid = Math.floor(times.length / 2);
  return times.length % 2 === 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

const built = buildStaticData(version, { champs, items });
const buildOnly = median(() => buildStaticData(version, { champs, items }));
const parseAndBuild = median(() => {
  const raw = JSON.parse(cachedText);
  buildStaticData(version, { champs: raw.champs, items: raw.items });
});

console.log(
  `catalogue ${version}: ${built.champByKey.size} champions, ${built.itemById.size} items, ` +
    `${(cachedText.length / 1024).toFixed(0)} KiB cached; median of ${runs} runs on Node ${process.versions.node}`,
);
console.log(`  build from raw data members:      ${buildOnly.toFixed(3)} ms`);
console.log(`  parse cached JSON text and build: ${parseAndBuild.toFixed(3)} ms`);
