#!/usr/bin/env node
// Prints how long one full live analysis takes (context -> census -> threats -> timing ->
// recommendations -> plan), as the median and 90th percentile of many runs, for the sample game
// and for a ten-player game with 300 events, in microseconds. Asserts nothing.
//   node ui/bench/engine.bench.mjs [--runs N]
import { build } from 'esbuild';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { buildDefines } from '../build-defines.mjs';

const { values } = parseArgs({ options: { runs: { type: 'string', default: '3000' } } });
const runs = Math.max(1, Number(values.runs) || 3000);
const at = (path) => fileURLToPath(new URL(path, import.meta.url));
const version = '14.10.1';
const dataOf = (file) => JSON.parse(readFileSync(at(`../../tools/ddragon/${version}/${file}`), 'utf8')).data;

// The engine is TypeScript: bundle it in memory and import the result.
const bundle = await build({
  entryPoints: [at('./engine-analysis.ts')],
  bundle: true,
  write: false,
  format: 'esm',
  platform: 'neutral',
  define: buildDefines({}),
  logLevel: 'warning',
});
const { runEngineBench } = await import(
  `data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString('base64')}`
);

const figures = runEngineBench(version, { champs: dataOf('champion.json'), items: dataOf('item.json') }, runs);
console.log(`one full live analysis, Node ${process.version}, catalogue ${version}, ${runs} runs each`);
for (const { name, medianMicros, p90Micros } of figures) {
  console.log(`  ${name.padEnd(38)} median ${medianMicros.toFixed(1).padStart(7)} us   p90 ${p90Micros.toFixed(1).padStart(7)} us`);
}
