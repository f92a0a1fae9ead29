// Release signing as a maintainer does it: an Ed25519 key made with openssl at test time, then the
// release script's own command line for the public-key setting, the signature and the manifest.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { repoRoot } from '../../tools/harness/app';
import { output } from '../../tools/harness/processes';

const signScript = join(repoRoot, 'tools/release/sign-update.mjs');

export interface SigningKey {
  readonly path: string;
  /** The value of the public-key setting (base64 of the two-line public-key file). */
  readonly publicKeyBase64: string;
}

export async function makeSigningKey(dir: string, name: string): Promise<SigningKey> {
  const path = join(dir, `${name}.pem`);
  await output('openssl', ['genpkey', '-algorithm', 'ed25519', '-out', path]);
  const publicKeyBase64 = (await output(process.execPath, [signScript, 'public-key', '--key', path, '--base64'])).trim();
  return { path, publicKeyBase64 };
}

export interface Release {
  /** The manifest's JSON text. */
  readonly manifest: string;
  /** The signature file's text. */
  readonly signature: string;
}

/**
 * Signs `artifactPath` as `version` for `platform` (the script's default, the bare executable, when
 * absent) and writes the manifest beside it, offering it at `url`.
 */
export async function signRelease(key: SigningKey, artifactPath: string, version: string, url: string, platform?: string): Promise<Release> {
  const manifestPath = `${artifactPath}.json`;
  await output(process.execPath, [
    signScript, 'sign', '--key', key.path, '--artifact', artifactPath, '--version', version, '--url', url,
    '--notes', `Test release ${version}`, '--manifest', manifestPath, ...(platform === undefined ? [] : ['--platform', platform]),
  ]);
  const [manifest, signature] = await Promise.all([readFile(manifestPath, 'utf8'), readFile(`${artifactPath}.sig`, 'utf8')]);
  return { manifest, signature };
}

/** `manifest` with its one platform entry listed under `key` instead. */
export function underPlatformKey(manifest: string, key: string): string {
  const parsed = JSON.parse(manifest) as { platforms: Record<string, unknown> };
  parsed.platforms = { [key]: Object.values(parsed.platforms)[0] };
  return JSON.stringify(parsed, null, 2);
}

/** `manifest` with every platform entry's signature replaced by `signature` (a signature file's text). */
export function withSignature(manifest: string, signature: string): string {
  const parsed = JSON.parse(manifest) as { platforms: Record<string, { signature: string }> };
  for (const entry of Object.values(parsed.platforms)) entry.signature = Buffer.from(signature).toString('base64');
  return JSON.stringify(parsed, null, 2);
}
