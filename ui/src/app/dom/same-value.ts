// Equality by value for the small records a panel is drawn from: numbers, strings and the like by
// value, arrays and plain objects member by member, anything else (a store, a map, a function) by
// identity. A member that is the same object on both sides is equal at once, so records that hold
// the catalogue's own champions and items compare in a few steps.

/** Wraps a value that must compare by identity even though it is a plain object (a large table). */
export interface ByIdentity<T> {
  readonly identity: T;
}

const identities = new WeakSet<object>();

/** `value`, compared by identity wherever `sameValue` meets it. */
export function byIdentity<T>(value: T): ByIdentity<T> {
  const wrapper = { identity: value };
  identities.add(wrapper);
  return wrapper;
}

function isPlainObject(value: object): boolean {
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** Whether `a` and `b` hold the same value, as described above. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (identities.has(a) || identities.has(b)) {
    return identities.has(a) && identities.has(b) && Object.is((a as ByIdentity<unknown>).identity, (b as ByIdentity<unknown>).identity);
  }
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((entry, index) => sameValue(entry, b[index]));
  }
  if (!isPlainObject(a) || !isPlainObject(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  return keys.every((key) => Object.hasOwn(right, key) && sameValue(left[key], right[key]));
}
