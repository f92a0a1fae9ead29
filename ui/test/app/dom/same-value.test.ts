// Equality of panel inputs: equal values are equal however they were built, and any difference
// anywhere in a record, an array or a nested record makes them differ.
import { describe, expect, test } from 'vitest';
import { byIdentity, sameValue } from '../../../src/app/dom/same-value';

class Store {
  constructor(readonly games: number) {}
}
const store = new Store(1);
const table = { Lux: { games: 10 } };

describe('sameValue', () => {
  test.each([
    { name: 'equal numbers and strings', a: { gold: 300, name: 'Lux' }, b: { gold: 300, name: 'Lux' }, same: true },
    { name: 'NaN equals NaN', a: { t: Number.NaN }, b: { t: Number.NaN }, same: true },
    { name: 'equal nested records and arrays', a: { rows: [{ items: [1, 2] }] }, b: { rows: [{ items: [1, 2] }] }, same: true },
    { name: 'a number differs deep inside', a: { rows: [{ items: [1, 2] }] }, b: { rows: [{ items: [1, 3] }] }, same: false },
    { name: 'an array grew', a: { items: [1] }, b: { items: [1, 2] }, same: false },
    { name: 'a member is missing', a: { gold: 1, pin: 'Zed' }, b: { gold: 1 }, same: false },
    { name: 'a member absent or undefined', a: { pin: undefined }, b: {}, same: false },
    { name: 'undefined against a record', a: { threat: undefined }, b: { threat: {} }, same: false },
    { name: 'an array against a record', a: { v: [] }, b: { v: {} }, same: false },
    { name: 'the same store', a: { store }, b: { store }, same: true },
    { name: 'equal stores that are two objects', a: { store }, b: { store: new Store(1) }, same: false },
    { name: 'the same table by identity', a: { t: byIdentity(table) }, b: { t: byIdentity(table) }, same: true },
    { name: 'an equal copy of a table by identity', a: { t: byIdentity(table) }, b: { t: byIdentity(structuredClone(table)) }, same: false },
    { name: 'a table by identity against a plain record', a: { t: byIdentity(table) }, b: { t: { identity: table } }, same: false },
  ])('$name', ({ a, b, same }) => {
    expect(sameValue(a, b)).toBe(same);
    expect(sameValue(b, a)).toBe(same);
  });
});
