#!/usr/bin/env node
// Signs a built Rarezaru executable or Debian package for the self-update and writes the update
// manifest. --platform names what the artifact is: linux-x86_64-bin (the bare executable, the
// default) or linux-x86_64-deb (the package, which a packaged install hands to the system's
// package installer).
//
//   node tools/release/sign-update.mjs public-key --key KEY.pem [--base64]
//   node tools/release/sign-update.mjs sign --key KEY.pem --artifact FILE --version 0.3.1 --url URL
//        [--platform linux-x86_64-bin] [--notes TEXT] [--pub-date DATE] [--manifest latest.json] [--merge]
//
// --key names the PEM file of the Ed25519 private key ("-" reads it from standard input); the
// passphrase of an encrypted key comes from RAREZARU_SIGNING_PASSPHRASE. `public-key` prints the
// two-line public-key file, or with --base64 the value for the RAREZARU_UPDATE_PUBKEY build
// setting. `sign` writes FILE.sig beside the artifact and the manifest (by default latest.json
// beside it); --merge adds this platform to an existing manifest of the same version.
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { parseArgs } from 'node:util';
import { loadPrivateKey, manifestWith, publicKeyFile, signatureFile } from './signing.mjs';

const usage = `usage:
  node tools/release/sign-update.mjs public-key --key KEY.pem [--base64]
  node tools/release/sign-update.mjs sign --key KEY.pem --artifact FILE --version X.Y.Z --url URL
       [--platform linux-x86_64-bin] [--notes TEXT] [--pub-date DATE] [--manifest FILE] [--merge]`;

function fail(message) {
  console.error(`sign-update: ${message}`);
  process.exit(2);
}

let parsed;
try {
  parsed = parseArgs({
    allowPositionals: true,
    options: {
      key: { type: 'string' },
      base64: { type: 'boolean', default: false },
      artifact: { type: 'string' },
      version: { type: 'string' },
      platform: { type: 'string', default: 'linux-x86_64-bin' },
      url: { type: 'string' },
      notes: { type: 'string' },
      'pub-date': { type: 'string' },
      manifest: { type: 'string' },
      merge: { type: 'boolean', default: false },
    },
  });
} catch (error) {
  fail(`${error.message}\n${usage}`);
}
const { values, positionals } = parsed;
const command = positionals[0];
if (positionals.length !== 1 || (command !== 'public-key' && command !== 'sign')) fail(usage);
if (!values.key) fail('--key is required');

try {
  const pem = readFileSync(values.key === '-' ? 0 : values.key);
  const privateKey = loadPrivateKey(pem, process.env.RAREZARU_SIGNING_PASSPHRASE);

  if (command === 'public-key') {
    const file = publicKeyFile(privateKey);
    process.stdout.write(values.base64 ? `${Buffer.from(file).toString('base64')}\n` : file);
  } else {
    for (const name of ['artifact', 'version', 'url']) if (!values[name]) fail(`--${name} is required`);
    const artifactPath = values.artifact;
    const signature = signatureFile(privateKey, readFileSync(artifactPath), {
      version: values.version,
      platform: values.platform,
      fileName: basename(artifactPath),
    });
    const manifestPath = values.manifest ?? join(dirname(artifactPath), 'latest.json');
    const existing = values.merge && existsSync(manifestPath) ? JSON.parse(readFileSync(manifestPath, 'utf8')) : undefined;
    const manifest = manifestWith(existing, {
      version: values.version,
      platform: values.platform,
      url: values.url,
      signature,
      ...(values.notes !== undefined ? { notes: values.notes } : {}),
      ...(values['pub-date'] !== undefined ? { pubDate: values['pub-date'] } : {}),
    });
    writeFileSync(`${artifactPath}.sig`, signature);
    writeFileSync(manifestPath, `${JSON.stringify(manifest, null, 2)}\n`);
    console.log(`signed ${artifactPath} as ${values.version} for ${values.platform}; manifest: ${manifestPath}`);
  }
} catch (error) {
  fail(error instanceof Error ? error.message : String(error));
}
