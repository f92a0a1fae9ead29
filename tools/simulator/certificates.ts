// Certificates for the simulated game's two HTTPS APIs, made with the openssl command, offline.
// The root is made the way the game's own root is (X.509 version 1, no extensions, RSA 2048,
// signed with SHA-1), because that shape is what strict TLS stacks balk at and what the app must
// accept as its one trust anchor. The server's certificate is an ordinary modern one issued by it.
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export interface TestRoot {
  readonly certificatePath: string;
  readonly certificatePem: string;
  readonly keyPath: string;
}

/** A server's key and certificate chain, ready for a TLS server. */
export interface ServerIdentity {
  readonly key: string;
  readonly cert: string;
}

const rootDays = 3650;
const serverDays = 30;

async function openssl(args: readonly string[], cwd: string): Promise<void> {
  try {
    await run('openssl', args, { cwd });
  } catch (error) {
    const { stderr, message } = error as { stderr?: string; message: string };
    throw new Error(`openssl ${args[0] ?? ''} failed: ${stderr?.trim() || message}`);
  }
}

function serial(): string {
  // Positive and non-zero: a clear top bit keeps the DER integer positive.
  const bytes = randomBytes(8);
  bytes[0] = ((bytes[0] ?? 0) & 0x7f) | 0x01;
  return `0x${bytes.toString('hex')}`;
}

/**
 * The root in `dir` under `name` ("root.pem" with "root.key"), made there when it is missing, so
 * a build that compiled a root in keeps working with later runs that share the folder.
 */
export async function testRoot(dir: string, commonName: string, name = 'root'): Promise<TestRoot> {
  await mkdir(dir, { recursive: true, mode: 0o700 });
  const certificatePath = join(dir, `${name}.pem`);
  const keyPath = join(dir, `${name}.key`);
  try {
    return { certificatePath, keyPath, certificatePem: await readFile(certificatePath, 'utf8') };
  } catch {
    // Not made yet.
  }
  const request = `${name}.csr`;
  await openssl(['genpkey', '-algorithm', 'RSA', '-pkeyopt', 'rsa_keygen_bits:2048', '-out', keyPath], dir);
  // Whoever can read this key can make certificates that a build trusting this root accepts.
  await chmod(keyPath, 0o600);
  await openssl(['req', '-new', '-key', keyPath, '-subj', `/O=Rarezaru Test/CN=${commonName}`, '-out', request], dir);
  // "x509 -req" with no extension file signs a version 1 certificate without extensions.
  await openssl(
    ['x509', '-req', '-in', request, '-signkey', keyPath, '-sha1', '-days', String(rootDays), '-set_serial', serial(), '-out', certificatePath],
    dir,
  );
  return { certificatePath, keyPath, certificatePem: await readFile(certificatePath, 'utf8') };
}

/** A certificate for 127.0.0.1 issued by `root`, with a fresh P-256 key. */
export async function serverIdentity(root: TestRoot, dir: string, name: string): Promise<ServerIdentity> {
  await mkdir(dir, { recursive: true, mode: 0o700 });
  const keyPath = join(dir, `${name}.key`);
  const extensions = join(dir, `${name}.ext`);
  const certificatePath = join(dir, `${name}.pem`);
  await openssl(['genpkey', '-algorithm', 'EC', '-pkeyopt', 'ec_paramgen_curve:P-256', '-out', keyPath], dir);
  await chmod(keyPath, 0o600);
  await openssl(['req', '-new', '-key', keyPath, '-subj', '/CN=127.0.0.1', '-out', `${name}.csr`], dir);
  await writeFile(extensions, 'basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n');
  await openssl(
    [
      'x509', '-req', '-in', `${name}.csr`, '-CA', root.certificatePath, '-CAkey', root.keyPath, '-sha256',
      '-days', String(serverDays), '-set_serial', serial(), '-extfile', extensions, '-out', certificatePath,
    ],
    dir,
  );
  const [key, cert] = await Promise.all([readFile(keyPath, 'utf8'), readFile(certificatePath, 'utf8')]);
  return { key, cert };
}
