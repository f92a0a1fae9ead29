// Release signing for the self-update: signature files in the minimal Ed25519 signing-tool format
// and the update manifest the host reads. The private key is always passed in; it never lives in
// the repository.
import { createHash, createPrivateKey, createPublicKey, sign } from 'node:crypto';

/** The versions the host accepts: MAJOR.MINOR.PATCH with optional pre-release and build parts. */
const semanticVersion =
  /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?(?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$/;
/**
 * "{os}-{arch}-{kind}": "linux-x86_64-bin" for the bare executable, "linux-x86_64-deb" for the
 * Debian package. The kind is always named: the host refuses a signature for another kind, so that
 * a package is never written over an executable nor an executable handed to a package installer.
 */
const platformKey = /^[a-z0-9_]+-[a-z0-9_]+-[a-z0-9_]+$/;

/** An Ed25519 private key from PEM text (PKCS#8, as `openssl genpkey -algorithm ed25519` writes it). */
export function loadPrivateKey(pem, passphrase) {
  const key = createPrivateKey(passphrase ? { key: pem, passphrase } : { key: pem });
  if (key.asymmetricKeyType !== 'ed25519') throw new Error(`the signing key is ${key.asymmetricKeyType}, not ed25519`);
  return key;
}

function rawPublicKey(privateKey) {
  // The last 32 bytes of the SubjectPublicKeyInfo DER are the raw Ed25519 key.
  return createPublicKey(privateKey).export({ type: 'spki', format: 'der' }).subarray(-32);
}

/** The key id: the first 8 bytes of the BLAKE2b-512 digest of the public key, so the private key alone determines it. */
export function keyId(privateKey) {
  return createHash('blake2b512').update(rawPublicKey(privateKey)).digest().subarray(0, 8);
}

/** The key id as the signing tools print it: little-endian, upper-case hexadecimal. */
export function keyIdText(privateKey) {
  return Buffer.from(keyId(privateKey)).reverse().toString('hex').toUpperCase();
}

/** The two-line public-key file; its base64 is the value of the RAREZARU_UPDATE_PUBKEY build setting. */
export function publicKeyFile(privateKey) {
  const line = Buffer.concat([Buffer.from('Ed'), keyId(privateKey), rawPublicKey(privateKey)]).toString('base64');
  return `untrusted comment: rarezaru public key ${keyIdText(privateKey)}\n${line}\n`;
}

function checkRelease(version, platform) {
  if (!semanticVersion.test(version)) throw new Error(`not a semantic version: ${version}`);
  if (!platformKey.test(platform)) {
    throw new Error(`not a platform key with its kind, such as linux-x86_64-bin or linux-x86_64-deb: ${platform}`);
  }
}

/**
 * The signature file of `artifact` (a Buffer): the BLAKE2b-512 digest signed ("ED"), and a trusted
 * comment naming the version and the platform key, which the host checks against the manifest so
 * that an old signed build cannot be offered as a new one.
 */
export function signatureFile(privateKey, artifact, { version, platform, fileName, timestamp = Math.floor(Date.now() / 1000) }) {
  checkRelease(version, platform);
  if (/[\t\r\n]/.test(fileName)) throw new Error('the file name may not contain tabs or line breaks');
  const digest = createHash('blake2b512').update(artifact).digest();
  const signature = sign(null, digest, privateKey);
  const trustedComment = `timestamp:${timestamp}\tfile:${fileName}\tversion:${version}\tplatform:${platform}`;
  const globalSignature = sign(null, Buffer.concat([signature, Buffer.from(trustedComment)]), privateKey);
  const signatureLine = Buffer.concat([Buffer.from('ED'), keyId(privateKey), signature]).toString('base64');
  return (
    `untrusted comment: signature from rarezaru release key ${keyIdText(privateKey)}\n` +
    `${signatureLine}\ntrusted comment: ${trustedComment}\n${globalSignature.toString('base64')}\n`
  );
}

/**
 * The manifest with this build added under its platform key. `existing` (a parsed manifest, or
 * undefined) keeps its other platforms when it is for the same version; a manifest for another
 * version is refused rather than silently mixed.
 */
export function manifestWith(existing, { version, platform, url, signature, notes, pubDate }) {
  checkRelease(version, platform);
  if (!/^https:\/\/\S+$/i.test(url)) throw new Error(`the download URL must be https: ${url}`);
  if (existing !== undefined && existing.version !== version) {
    throw new Error(`the existing manifest is for version ${existing.version}, not ${version}`);
  }
  return {
    version,
    notes: notes ?? existing?.notes ?? '',
    pub_date: pubDate ?? new Date().toISOString().replace(/\.\d{3}Z$/, 'Z'),
    platforms: { ...(existing?.platforms ?? {}), [platform]: { url, signature: Buffer.from(signature).toString('base64') } },
  };
}
