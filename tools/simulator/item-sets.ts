// The game client's item sets in the simulated game: the current summoner, and the summoner's
// item-set document, which GET answers and PUT replaces whole. What was written is kept for the
// rest of the run, and a body the client would not take is answered as the client answers it.

/** The summoner the simulated client is signed in as. */
export const simulatedSummonerId = 2468013579;
export const currentSummonerPath = '/lol-summoner/v1/current-summoner';
/** The path of one summoner's item-set document. */
export function itemSetsPath(summonerId: number | string): string {
  return `/lol-item-sets/v1/item-sets/${summonerId}/sets`;
}

export interface ItemSetDocument {
  readonly accountId: number;
  readonly itemSets: readonly Record<string, unknown>[];
  readonly timestamp: number;
}

/** The player's own two sets, made in the client long before Rarezaru ran. */
export function playersOwnSets(): Record<string, unknown>[] {
  return [
    {
      uid: '5b2c7d1e-0f3a-4c8e-9d21-6a7b8c9d0e1f',
      title: 'My ADC starter',
      type: 'custom',
      map: 'SR',
      mode: 'any',
      sortrank: 0,
      startedFrom: 'blank',
      associatedChampions: [],
      associatedMaps: [11],
      blocks: [{ type: 'Start', items: [{ id: '1055', count: 1 }, { id: '2003', count: 1 }], showIfSummonerSpell: '', hideIfSummonerSpell: '' }],
      preferredItemSlots: [],
    },
    {
      uid: 'c0ffee00-1234-4abc-8def-000000000002',
      title: 'ARAM fun',
      type: 'custom',
      map: 'HA',
      mode: 'ARAM',
      sortrank: 1,
      startedFrom: 'blank',
      associatedChampions: [],
      associatedMaps: [12],
      blocks: [{ type: 'Everything', items: [{ id: '3031', count: 1 }], showIfSummonerSpell: '', hideIfSummonerSpell: '' }],
      preferredItemSlots: [],
    },
  ];
}

export interface ClientAnswer {
  readonly status: number;
  readonly body?: unknown;
}

/** The client's answer to a body it does not take. */
function refused(message: string): ClientAnswer {
  return { status: 400, body: { errorCode: 'RPC_ERROR', httpStatus: 400, implementationDetails: {}, message } };
}

/** Why a body is not an item-set document the client takes, or undefined when it is one. */
export function documentProblem(body: unknown): string | undefined {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return 'Expected an object';
  const sets = (body as Record<string, unknown>)['itemSets'];
  if (!Array.isArray(sets)) return 'Missing itemSets';
  for (const set of sets as unknown[]) {
    if (typeof set !== 'object' || set === null || Array.isArray(set)) return 'Expected an item set';
    const record = set as Record<string, unknown>;
    if (typeof record['uid'] !== 'string' || typeof record['title'] !== 'string') return 'Item set without uid or title';
    if (!Array.isArray(record['blocks'])) return 'Item set without blocks';
  }
  return undefined;
}

export interface ItemSetStore {
  /** The document as it stands now. */
  readonly document: ItemSetDocument;
  /** Answers one request to the document's path; `text` is the request's body. */
  answer(method: string, text: string): ClientAnswer;
}

/** The player's document with their own two sets; `refuseWrites` makes every PUT answer 400. */
export function itemSetStore(refuseWrites: () => boolean): ItemSetStore {
  let document: ItemSetDocument = { accountId: simulatedSummonerId, itemSets: playersOwnSets(), timestamp: 1734400000000 };
  return {
    get document() {
      return document;
    },
    answer(method, text) {
      if (method === 'GET') return { status: 200, body: document };
      if (method !== 'PUT') return { status: 405, body: { errorCode: 'RPC_ERROR', httpStatus: 405, message: 'Method not allowed' } };
      if (refuseWrites()) return refused('Item sets are not available');
      let body: unknown;
      try {
        body = JSON.parse(text);
      } catch {
        return refused('Unable to parse the request body');
      }
      const problem = documentProblem(body);
      if (problem) return refused(problem);
      document = body as ItemSetDocument;
      return { status: 201 };
    },
  };
}
