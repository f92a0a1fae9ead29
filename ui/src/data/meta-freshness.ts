// Whether statistics still describe the game: their age and their game version.

const msPerDay = 86_400_000;

/** Statistics older than this many days are marked stale (exactly this old is still fresh). */
export const staleAfterDays = 14;

/**
 * A date-and-time written without an offset, its date and time joined by "T" (either case) or a
 * space; the file's times are UTC, so read it as UTC.
 */
const withoutOffset = /^(\d{4}-\d{2}-\d{2})[Tt ](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)$/;

/**
 * Milliseconds since the epoch of a UTC date-and-time text, or undefined when it is not a date.
 * A text without a zone is taken as UTC rather than the machine's local time.
 */
export function parseUtcTime(text: string): number | undefined {
  const parts = withoutOffset.exec(text);
  const ms = Date.parse(parts === null ? text : `${parts[1]}T${parts[2]}Z`);
  return Number.isNaN(ms) ? undefined : ms;
}

/** Age in fractional days of data generated at `generatedAt`, or undefined when there is no readable time. */
export function ageInDays(generatedAt: string | undefined, nowMs: number): number | undefined {
  if (generatedAt === undefined || generatedAt === '') return undefined;
  const generatedMs = parseUtcTime(generatedAt);
  return generatedMs === undefined ? undefined : (nowMs - generatedMs) / msPerDay;
}

/** The first two dot-separated parts of a version: "14.23.1" gives "14.23". */
export function minorVersion(version: string): string {
  return version.split('.').slice(0, 2).join('.');
}

/**
 * Stale when older than 14 days, or when the file names a game version whose first two parts
 * differ from the catalogue's. A file without a version is judged by age alone.
 */
export function isStale(
  generatedAt: string | undefined,
  fileVersion: string | undefined,
  catalogueVersion: string,
  nowMs: number,
): boolean {
  const age = ageInDays(generatedAt, nowMs);
  if (age !== undefined && age > staleAfterDays) return true;
  const fileMinor = minorVersion(fileVersion ?? '');
  return fileMinor !== '' && fileMinor !== minorVersion(catalogueVersion);
}
