// The one test for "a JSON object proper" that every reader of outside JSON shares.

export type JsonObject = Readonly<Record<string, unknown>>;

/** A JSON object proper: not null, not an array. */
export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The member `name` of `value` when `value` is a JSON object that has it as its own member, else
 * undefined. Only own members count, so names such as "constructor" never reach the prototype.
 */
export function ownMember(value: unknown, name: string): unknown {
  return isJsonObject(value) && Object.hasOwn(value, name) ? value[name] : undefined;
}
