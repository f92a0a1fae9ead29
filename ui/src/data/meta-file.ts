// The statistics file `meta.json` as the store reads it, and the forgiving readers over it.
// The file is produced elsewhere and arrives as untyped JSON, so every member is read through a
// helper that turns a missing or mistyped value into its empty form: no count, no record.
import { isJsonObject, type JsonObject } from './json-object';

/** One item in a champion's games or in a bucket: picks and wins. */
export interface MetaItemRecord {
  readonly p?: number;
  readonly w?: number;
}

/** Where in the build an item came (first, second, third) and the minutes summed over `minN` games. */
export interface MetaSlotRecord {
  readonly o1?: number;
  readonly o2?: number;
  readonly o3?: number;
  readonly mins?: number;
  readonly minN?: number;
}

/** How the next purchases after a situation split: `def` defensive ones out of `total`. */
export interface MetaResponseRecord {
  readonly def?: number;
  readonly total?: number;
}

/** Records keyed by item id in decimal. */
export type MetaItemRecords = Readonly<Record<string, MetaItemRecord>>;

/** One champion's aggregated games. */
export interface MetaChampionEntry {
  readonly games?: number;
  readonly wins?: number;
  readonly items?: MetaItemRecords;
  readonly slots?: Readonly<Record<string, MetaSlotRecord>>;
  readonly buckets?: Readonly<Record<string, MetaItemRecords>>;
  readonly bucketGames?: Readonly<Record<string, number>>;
  readonly resp?: Readonly<Record<string, MetaResponseRecord>>;
}

/** Champion entries under their Data Dragon ids. */
export type MetaChampions = Readonly<Record<string, MetaChampionEntry>>;

/** The whole file. Only `schema` 1 with a `champions` object is accepted. */
export interface MetaFile {
  readonly schema: 1;
  readonly generatedAt?: string;
  readonly version?: string;
  readonly games?: number;
  readonly champions: MetaChampions;
}

/**
 * The member `name` of `object` when it is a JSON object, else an empty object.
 * Only own members count, so names such as "constructor" never reach the prototype.
 */
export function objectMember(object: unknown, name: string): JsonObject {
  if (!isJsonObject(object) || !Object.hasOwn(object, name)) return {};
  const value = object[name];
  return isJsonObject(value) ? value : {};
}

/** The member `name` of `object` as a number; 0 when it is missing or not a finite number. */
export function countMember(object: unknown, name: string): number {
  if (!isJsonObject(object) || !Object.hasOwn(object, name)) return 0;
  const value = object[name];
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The member `name` of `object` when it is text, else undefined. */
export function textMember(object: unknown, name: string): string | undefined {
  if (!isJsonObject(object) || !Object.hasOwn(object, name)) return undefined;
  const value = object[name];
  return typeof value === 'string' ? value : undefined;
}

/** The record under an item id, or an empty one: its counts then read as 0. */
export function itemRecord(records: unknown, itemId: number): JsonObject {
  return objectMember(records, String(itemId));
}

/** The item records of a map in ascending item id; keys that are not plain decimal ids are skipped. */
export function itemRecordsAscending(records: JsonObject): Array<{ id: number; record: JsonObject }> {
  return Object.keys(records)
    .filter((key) => /^(0|[1-9][0-9]*)$/.test(key))
    .map((key) => ({ id: Number(key), record: objectMember(records, key) }))
    .sort((a, b) => a.id - b.id);
}

/** Whether parsed content has the shape the store accepts: schema 1 and a `champions` object. */
export function isMetaFile(content: unknown): content is MetaFile {
  return (
    isJsonObject(content) &&
    Object.hasOwn(content, 'schema') &&
    content['schema'] === 1 &&
    Object.hasOwn(content, 'champions') &&
    isJsonObject(content['champions'])
  );
}
