import type { KeyObject } from 'node:crypto';

export interface UpdateManifest {
  version: string;
  notes: string;
  pub_date: string;
  platforms: Record<string, { url: string; signature: string }>;
}

export function loadPrivateKey(pem: string | Buffer, passphrase?: string): KeyObject;
export function keyId(privateKey: KeyObject): Buffer;
export function keyIdText(privateKey: KeyObject): string;
export function publicKeyFile(privateKey: KeyObject): string;
export function signatureFile(
  privateKey: KeyObject,
  artifact: Buffer,
  release: { version: string; platform: string; fileName: string; timestamp?: number },
): string;
export function manifestWith(
  existing: UpdateManifest | undefined,
  entry: { version: string; platform: string; url: string; signature: string; notes?: string; pubDate?: string },
): UpdateManifest;
