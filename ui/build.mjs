#!/usr/bin/env node
// Bundles the interface into the folder the host's asset packer embeds:
//   node ui/build.mjs --out DIR [--data-dragon-url URL] [--version X.Y.Z]
// The folder holds exactly the files the bridge contract lists: index.html (with its preloads),
// app.js, style.css, the logo (rendered from its SVG source to WebP) and the font under assets/, and
// the shell's script modules under shell/.
import { build } from 'esbuild';
import { execFile } from 'node:child_process';
import { access, mkdir, mkdtemp, copyFile, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { parseArgs, promisify } from 'node:util';
import { readContract, writeContractModule } from '../contract/generate.mjs';
import { buildDefines } from './build-defines.mjs';

const uiDir = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: {
    out: { type: 'string' },
    'data-dragon-url': { type: 'string' },
    version: { type: 'string' },
  },
});
if (!values.out) {
  console.error('usage: node ui/build.mjs --out DIR [--data-dragon-url URL] [--version X.Y.Z]');
  process.exit(2);
}
const outDir = resolve(values.out);
const define = buildDefines({ dataDragonUrl: values['data-dragon-url'], version: values.version });

// The shell modules import the contract's TypeScript view.
writeContractModule();
const bundleFiles = readContract().bundle;
const shellDir = join(uiDir, 'src/shell');
const shellModules = bundleFiles.filter((file) => file.startsWith('shell/')).map((file) => basename(file, '.js'));

// The shell's modules are embedded as files of their own, so that every importer shares one
// instance of each: an import of one of them becomes an import of its URL instead of a copy.
// `prefix` is the path from the importing bundle's folder to the shell folder.
function shellModulesByUrl(prefix) {
  return {
    name: 'shell-modules-by-url',
    setup(esbuild) {
      esbuild.onResolve({ filter: /^\.\.?\// }, (args) => {
        if (args.kind === 'entry-point') return undefined;
        const target = resolve(args.resolveDir, args.path);
        const name = basename(target).replace(/\.(ts|js)$/, '');
        if (relative(shellDir, dirname(target)) !== '' || !shellModules.includes(name)) return undefined;
        return { path: `${prefix}${name}.js`, external: true };
      });
    },
  };
}

const common = {
  bundle: true,
  format: 'esm',
  target: 'es2022',
  minify: true,
  sourcemap: false,
  define,
  logLevel: 'warning',
};

await mkdir(join(outDir, 'assets'), { recursive: true });
await build({
  ...common,
  entryPoints: { app: join(uiDir, 'src/main.ts') },
  outdir: outDir,
  plugins: [shellModulesByUrl('./shell/')],
});
await build({
  ...common,
  entryPoints: Object.fromEntries(shellModules.map((name) => [name, join(shellDir, `${name}.ts`)])),
  outdir: join(outDir, 'shell'),
  plugins: [shellModulesByUrl('./')],
});

const require = createRequire(import.meta.url);
const fontFile = 'assets/inter-variable.woff2';
const interFont = join(dirname(require.resolve('@fontsource-variable/inter/package.json')), 'files/inter-latin-wght-normal.woff2');
await writeFile(join(outDir, 'index.html'), withPreloads(await readFile(join(uiDir, 'index.html'), 'utf8')));
await copyFile(join(uiDir, 'style.css'), join(outDir, 'style.css'));
await renderLogo(join(uiDir, 'assets/logo.svg'), join(outDir, 'assets/logo.webp'));
await copyFile(interFont, join(outDir, fontFile));

// The host embeds the files the contract lists: a listed file this script did not make fails here.
for (const file of bundleFiles) {
  await access(join(outDir, file)).catch(() => {
    console.error(`ui/build.mjs: the bundle lacks ${file}, which contract/bridge.json lists`);
    process.exit(1);
  });
}

// The logo's source is SVG (1419 x 1108); the page shows a WebP with transparency, rendered here by
// Debian's librsvg (rsvg-convert) and lossless webp (cwebp), so the picture is the same every build.
// It is drawn 24 px high in the title bar and 110 px wide on the idle page, so it is rendered at twice
// the larger of those (sharp on a double-density screen): decoding a picture of the source's full
// size held up the page's first paint, and with it the start of its scripts, by tens of milliseconds.
async function renderLogo(svg, webp) {
  const size = { width: 220, height: 172 };
  const run = promisify(execFile);
  const work = await mkdtemp(join(tmpdir(), 'rarezaru-logo-'));
  try {
    const png = join(work, 'logo.png');
    await run('rsvg-convert', ['--width', String(size.width), '--height', String(size.height), '--output', png, svg]);
    await run('cwebp', ['-quiet', '-lossless', '-exact', png, '-o', webp]);
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

// The page's first requests go out while the document is still being parsed instead of once the
// scripts have run: the version list, which the catalogue load asks for first (the same address and
// request mode as its fetch, so that the fetch takes the answer already on its way); the shell's
// modules, which app.js imports and the parser would otherwise find only after app.js; and the
// typeface, found otherwise only once the style sheet has been applied to text.
function withPreloads(html) {
  const script = '<script type="module" src="app.js"></script>';
  if (!html.includes(script)) throw new Error(`ui/build.mjs: index.html lacks ${script}`);
  const base = JSON.parse(define.__RAREZARU_DATA_DRAGON_URL__).replace(/\/+$/, '');
  const links = [
    `<link rel="preload" href="${escapeAttribute(`${base}/api/versions.json`)}" as="fetch" crossorigin="anonymous">`,
    ...shellModules.map((name) => `<link rel="modulepreload" href="shell/${name}.js">`),
    `<link rel="preload" href="${fontFile}" as="font" type="font/woff2" crossorigin="anonymous">`,
  ];
  return html.replace(script, [...links, script].join('\n  '));
}

function escapeAttribute(text) {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}
