#!/usr/bin/env node
// Prints how long one full live analysis takes (context -> census -> threats -> timing ->
// recommendations -> plan), as the median and 90th percentile of many runs, for the sample game
// and for a ten-player game with 300 events, in microseconds. Asserts nothing.
//   node ui/bench/engine.bench.mjs [--runs N]
import { parseArgs } from 'node:util';
import { importTypeScript, snapshotData, snapshotVersion as version } from './bench-support.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '3000' } } });
const runs = Math.max(1, Number(values.runs) || 3000);

const { runEngineBench } = await importTypeScript('./engine-analysis.ts');
const figures = runEngineBench(version, { champs: snapshotData('champion.json'), items: snapshotData('item.json') }, runs);
console.log(`one full live analysis, Node ${process.version}, catalogue ${version}, ${runs} runs each`);
for (const { name, medianMicros, p90Micros } of figures) {
  console.log(`  ${name.padEnd(38)} median ${medianMicros.toFixed(1).padStart(7)} us   p90 ${p90Micros.toFixed(1).padStart(7)} us`);
}
