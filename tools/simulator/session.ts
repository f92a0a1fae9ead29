// The game client's "/lol-champ-select/v1/session" answer during a simulated champion select,
// shaped like a real session: own team with lower-case positions, enemies without positions and
// without a champion until revealed (draft), or no enemies at all (blind pick).
import type { WorldState } from './game-state';
import type { Member, Scenario } from './scenario';

type Json = Record<string, unknown>;

const phaseLength = 30000;

export function champSelectSession(scenario: Scenario, world: WorldState, nowMs: number): Json {
  const allies = scenario.members.filter((member) => member.ally);
  const allEnemies = scenario.members.filter((member) => !member.ally);
  const enemies = scenario.draft ? allEnemies : [];
  // Cells count from 0 on the blue side (ORDER), then on through the red side.
  const allyFirst = scenario.side === 'ORDER';
  const blue = allyFirst ? allies : allEnemies;
  const red = allyFirst ? allEnemies : allies;
  const cellOf = (member: Member): number =>
    blue.includes(member) ? blue.indexOf(member) : blue.length + red.indexOf(member);
  const revealed = (member: Member): boolean => world.revealed.includes(member.champion.id);
  const allLocked = [...allies, ...enemies].every(revealed);

  const teamMember = (member: Member): Json => {
    const shown = revealed(member);
    const ownTeam = member.ally;
    const teamNumber = member.ally === allyFirst ? 1 : 2;
    return {
      assignedPosition: ownTeam ? member.position : '',
      cellId: cellOf(member),
      championId: shown ? Number(member.champion.key) : 0,
      championPickIntent: 0,
      nameVisibilityType: ownTeam ? 'VISIBLE' : 'HIDDEN',
      obfuscatedPuuid: '',
      obfuscatedSummonerId: 0,
      puuid: ownTeam ? puuidOf(member) : '',
      selectedSkinId: shown ? Number(member.champion.key) * 1000 : 0,
      spell1Id: ownTeam ? 4 : 0,
      spell2Id: ownTeam ? (member.position === 'jungle' ? 11 : 14) : 0,
      summonerId: ownTeam ? 1000 + cellOf(member) : 0,
      team: teamNumber,
      wardSkinId: -1,
    };
  };

  const me = allies.find((member) => member.me);
  return {
    actions: [
      [...allies, ...enemies].map((member, index) => ({
        actorCellId: cellOf(member),
        championId: revealed(member) ? Number(member.champion.key) : 0,
        completed: revealed(member),
        id: index + 1,
        isAllyAction: member.ally,
        isInProgress: !revealed(member),
        pickTurn: 1,
        type: 'pick',
      })),
    ],
    allowBattleBoost: false,
    allowDuplicatePicks: false,
    allowLockedEvents: false,
    allowRerolling: false,
    allowSkinSelection: true,
    bans: { myTeamBans: [], numBans: 0, theirTeamBans: [] },
    benchChampions: [],
    benchEnabled: false,
    boostableSkinCount: 1,
    chatDetails: {
      mucJwtDto: { channelClaim: '', domain: '', jwt: '', targetRegion: '' },
      multiUserChatId: 'c1~simulated-champion-select',
      multiUserChatPassword: '',
    },
    counter: world.revealed.length,
    gameId: 0,
    hasSimultaneousBans: false,
    hasSimultaneousPicks: !scenario.draft,
    isCustomGame: false,
    isSpectating: false,
    localPlayerCellId: me ? cellOf(me) : -1,
    lockedEventIndex: -1,
    myTeam: allies.map(teamMember),
    pickOrderSwaps: [],
    recoveryCounter: 0,
    rerollsRemaining: 0,
    skipChampionSelect: false,
    theirTeam: enemies.map(teamMember),
    timer: {
      adjustedTimeLeftInPhase: phaseLength,
      internalNowInEpochMs: nowMs,
      isInfinite: false,
      phase: allLocked ? 'FINALIZATION' : 'BAN_PICK',
      totalTimeInPhase: phaseLength,
    },
    trades: [],
  };
}

/** A stable, made-up player id. */
function puuidOf(member: Member): string {
  const hex = [...`${member.name ?? member.champion.id}`].map((c) => c.charCodeAt(0).toString(16)).join('').padEnd(32, '0').slice(0, 32);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20, 32)}`;
}
