// The hand-kept game knowledge: who heals, shields and locks down, how champions split their
// damage, which class they play, and which items answer what. Champion names are the catalogue's
// English display names and are compared exactly (case, spaces and punctuation all count); item
// names are English display names that callers resolve through the catalogue's name lookup.
import type { Champion } from './catalogue';

/** The six classes a champion can play; they key the per-class tables below. */
export type ChampionClass = 'marksman' | 'mage' | 'assassin' | 'fighter' | 'tank' | 'enchanter';

export const championClasses: readonly ChampionClass[] = [
  'marksman', 'mage', 'assassin', 'fighter', 'tank', 'enchanter',
];

/** The kinds of enemy threat that `threatResponseItems` answers. */
export type ThreatProfile = 'adburst' | 'addps' | 'apburst' | 'apdps' | 'cc' | 'frontline';

export const threatProfiles: readonly ThreatProfile[] = [
  'adburst', 'addps', 'apburst', 'apdps', 'cc', 'frontline',
];

/** Shares of physical, magic and true damage in a champion's output; they sum to 1 or are all 0. */
export interface DamageSplit {
  readonly phys: number;
  readonly magic: number;
  readonly tru: number;
}

/**
 * One class's counter items. List fields hold item names in order of preference; a class that
 * has no answer of a kind lacks the field, and readers take a missing list as an empty one.
 */
export interface CounterKit {
  /** Anti-heal, against healing. */
  readonly antiheal?: readonly string[];
  /** Percent penetration, against stacked resists and frontlines. */
  readonly antitank?: readonly string[];
  /** Against shields. */
  readonly antishield?: readonly string[];
  /** Defence against auto-attack carries. */
  readonly vsAA?: readonly string[];
  /** Defence against critical strikes. */
  readonly vsCrit?: readonly string[];
  readonly vsPhysBurst?: readonly string[];
  readonly vsMagicBurst?: readonly string[];
  readonly vsSustainedMagic?: readonly string[];
  /** Cleanse actives, against suppression. */
  readonly qss?: readonly string[];
  /** Boots against physical auto-attackers. */
  readonly bootsVsAA: string;
  /** Boots against magic damage and crowd control. */
  readonly bootsVsMagicCC: string;
  /** Boots for a team with no strong lean. */
  readonly bootsDefault: string;
}

/** The list fields of a `CounterKit`. */
export type CounterListField = Exclude<
  keyof CounterKit,
  'bootsVsAA' | 'bootsVsMagicCC' | 'bootsDefault'
>;

/** Item names per class, in order of preference. */
export type ClassTable = Readonly<Record<ChampionClass, readonly string[]>>;

/** Major healing sources: a team member named here is a first-rank healer. */
export const majorHealers: readonly string[] = [
  "Aatrox", "Dr. Mundo", "Vladimir", "Soraka", "Yuumi", "Briar", "Warwick",
];

/** Lesser healing sources: second-rank healers, unless also a major one. */
export const minorHealers: readonly string[] = [
  "Fiora", "Sylas", "Swain", "Olaf", "Zac", "Trundle", "Maokai", "Illaoi", "Nami", "Sona",
  "Seraphine", "Milio", "Nasus", "Kayn", "Renekton", "Darius", "Vayne", "Rhaast", "Yorick",
  "Senna",
];

/** Champions that shield their team. */
export const shieldChampions: readonly string[] = [
  "Lulu", "Karma", "Janna", "Milio", "Orianna", "Seraphine", "Sona", "Taric", "Rakan", "Ivern",
  "Camille", "Riven", "Malphite", "Blitzcrank", "Shen", "Senna", "Renata Glasc",
];

/** Champions whose lockdown is a suppression, which only a cleanse answers. */
export const suppressors: readonly string[] = ["Malzahar", "Warwick", "Skarner"];

/** Champions with hard crowd control. */
export const hardCcChampions: readonly string[] = [
  "Leona", "Nautilus", "Malphite", "Sejuani", "Amumu", "Rell", "Alistar", "Maokai", "Ornn",
  "Rammus", "Zac", "Ashe", "Varus", "Morgana", "Lissandra", "Skarner", "Thresh", "Blitzcrank",
  "Pyke", "Jarvan IV", "Vi", "Nocturne", "Poppy", "Gnar", "Kennen", "Annie", "Neeko", "Sion",
  "Cho'Gath", "Taric", "Braum", "Galio", "Warwick", "Malzahar",
];

/** Mages whose damage is sustained rather than burst. */
export const sustainedMages: readonly string[] = [
  "Cassiopeia", "Brand", "Malzahar", "Ryze", "Azir", "Karthus", "Singed", "Teemo", "Rumble",
  "Aurelion Sol", "Swain", "Vladimir", "Anivia", "Zyra", "Heimerdinger", "Viktor", "Kayle",
  "Lillia", "Mordekaiser", "Gwen", "Kennen", "Taliyah", "Hwei",
];

/** Items that apply anti-heal, compared with the display names of held items. */
export const antiHealItems: readonly string[] = [
  "Executioner's Calling", "Oblivion Orb", "Bramble Vest", "Mortal Reminder",
  "Chempunk Chainsword", "Morellonomicon", "Thornmail", "Chemtech Putrifier",
];

/** Items that give lifesteal or similar sustain, compared with held item names. */
export const lifestealItems: readonly string[] = [
  "Bloodthirster", "Blade of the Ruined King", "Death's Dance", "Riftmaker", "Sundered Sky",
  "Eclipse", "Immortal Shieldbow", "Vampiric Scepter", "Gluttonous Greaves", "Spirit Visage",
];

/** The class of these champions, whatever their tags say. */
export const classOverrides: ReadonlyMap<string, ChampionClass> = new Map<string, ChampionClass>([
  ["Senna", "marksman"],
  ["Teemo", "mage"],
  ["Kennen", "mage"],
  ["Neeko", "mage"],
  ["Pyke", "assassin"],
  ["Shaco", "assassin"],
  ["Ivern", "enchanter"],
  ["Rakan", "enchanter"],
  ["Nunu & Willump", "tank"],
  ["Gragas", "tank"],
]);

/** Physical, magic and true shares of these champions' damage; each row sums to 1. */
export const damageSplitOverrides: ReadonlyMap<string, DamageSplit> = new Map<string, DamageSplit>([
  ["Corki", { phys: 0.55, magic: 0.45, tru: 0 }],
  ["Gwen", { phys: 0.15, magic: 0.75, tru: 0.1 }],
  ["Kayle", { phys: 0.3, magic: 0.6, tru: 0.1 }],
  ["Kai'Sa", { phys: 0.55, magic: 0.45, tru: 0 }],
  ["Varus", { phys: 0.6, magic: 0.4, tru: 0 }],
  ["Teemo", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Kennen", { phys: 0.15, magic: 0.85, tru: 0 }],
  ["Kog'Maw", { phys: 0.55, magic: 0.4, tru: 0.05 }],
  ["Twitch", { phys: 0.7, magic: 0.3, tru: 0 }],
  ["Jax", { phys: 0.55, magic: 0.4, tru: 0.05 }],
  ["Camille", { phys: 0.7, magic: 0.1, tru: 0.2 }],
  ["Fiora", { phys: 0.6, magic: 0.05, tru: 0.35 }],
  ["Vayne", { phys: 0.55, magic: 0.05, tru: 0.4 }],
  ["Gnar", { phys: 0.7, magic: 0.3, tru: 0 }],
  ["Shen", { phys: 0.5, magic: 0.4, tru: 0.1 }],
  ["Malphite", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Ornn", { phys: 0.25, magic: 0.7, tru: 0.05 }],
  ["Nautilus", { phys: 0.25, magic: 0.75, tru: 0 }],
  ["Leona", { phys: 0.25, magic: 0.75, tru: 0 }],
  ["Thresh", { phys: 0.4, magic: 0.6, tru: 0 }],
  ["Rakan", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Bard", { phys: 0.25, magic: 0.7, tru: 0.05 }],
  ["Cho'Gath", { phys: 0.3, magic: 0.55, tru: 0.15 }],
  ["Vel'Koz", { phys: 0.1, magic: 0.6, tru: 0.3 }],
  ["Akali", { phys: 0.25, magic: 0.75, tru: 0 }],
  ["Katarina", { phys: 0.3, magic: 0.7, tru: 0 }],
  ["Fizz", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Diana", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Sylas", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Mordekaiser", { phys: 0.15, magic: 0.85, tru: 0 }],
  ["Dr. Mundo", { phys: 0.6, magic: 0.4, tru: 0 }],
  ["Singed", { phys: 0.1, magic: 0.9, tru: 0 }],
  ["Elise", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Evelynn", { phys: 0.15, magic: 0.85, tru: 0 }],
  ["Gragas", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Amumu", { phys: 0.2, magic: 0.75, tru: 0.05 }],
  ["Sejuani", { phys: 0.35, magic: 0.65, tru: 0 }],
  ["Zac", { phys: 0.25, magic: 0.75, tru: 0 }],
  ["Maokai", { phys: 0.3, magic: 0.7, tru: 0 }],
  ["Rammus", { phys: 0.6, magic: 0.4, tru: 0 }],
  ["Volibear", { phys: 0.45, magic: 0.55, tru: 0 }],
  ["Senna", { phys: 0.8, magic: 0.2, tru: 0 }],
  ["Smolder", { phys: 0.55, magic: 0.35, tru: 0.1 }],
  ["Aurora", { phys: 0.1, magic: 0.9, tru: 0 }],
  ["Hwei", { phys: 0.1, magic: 0.9, tru: 0 }],
  ["Bel'Veth", { phys: 0.75, magic: 0.2, tru: 0.05 }],
  ["Briar", { phys: 0.7, magic: 0.25, tru: 0.05 }],
  ["K'Sante", { phys: 0.55, magic: 0.35, tru: 0.1 }],
  ["Yone", { phys: 0.55, magic: 0.45, tru: 0 }],
  ["Zeri", { phys: 0.6, magic: 0.4, tru: 0 }],
  ["Neeko", { phys: 0.15, magic: 0.85, tru: 0 }],
  ["Lillia", { phys: 0.15, magic: 0.75, tru: 0.1 }],
  ["Kindred", { phys: 0.8, magic: 0.15, tru: 0.05 }],
  ["Irelia", { phys: 0.75, magic: 0.2, tru: 0.05 }],
  ["Poppy", { phys: 0.7, magic: 0.25, tru: 0.05 }],
  ["Blitzcrank", { phys: 0.4, magic: 0.6, tru: 0 }],
  ["Alistar", { phys: 0.3, magic: 0.7, tru: 0 }],
  ["Braum", { phys: 0.4, magic: 0.6, tru: 0 }],
  ["Rell", { phys: 0.25, magic: 0.75, tru: 0 }],
  ["Taric", { phys: 0.4, magic: 0.6, tru: 0 }],
  ["Ivern", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Milio", { phys: 0.1, magic: 0.9, tru: 0 }],
  ["Renata Glasc", { phys: 0.1, magic: 0.9, tru: 0 }],
  ["Galio", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Jarvan IV", { phys: 0.8, magic: 0.2, tru: 0 }],
  ["Nidalee", { phys: 0.2, magic: 0.8, tru: 0 }],
  ["Rumble", { phys: 0.1, magic: 0.9, tru: 0 }],
  ["Vex", { phys: 0.1, magic: 0.9, tru: 0 }],
]);

/** Each class's counter items; list fields in order of preference, boots fields one name. */
export const classCounterItems: Readonly<Record<ChampionClass, CounterKit>> = {
  marksman: {
    antiheal: ["Executioner's Calling", "Mortal Reminder"],
    antitank: ["Lord Dominik's Regards", "Blade of the Ruined King"],
    vsPhysBurst: ["Guardian Angel"],
    vsMagicBurst: ["Maw of Malmortius", "Mercurial Scimitar"],
    qss: ["Quicksilver Sash", "Mercurial Scimitar"],
    bootsVsAA: "Plated Steelcaps",
    bootsVsMagicCC: "Mercury's Treads",
    bootsDefault: "Berserker's Greaves",
  },
  mage: {
    antiheal: ["Oblivion Orb", "Morellonomicon"],
    antitank: ["Void Staff", "Liandry's Torment"],
    antishield: ["Shadowflame"],
    vsPhysBurst: ["Seeker's Armguard", "Zhonya's Hourglass"],
    vsMagicBurst: ["Banshee's Veil"],
    qss: ["Quicksilver Sash"],
    bootsVsAA: "Plated Steelcaps",
    bootsVsMagicCC: "Mercury's Treads",
    bootsDefault: "Sorcerer's Shoes",
  },
  assassin: {
    antiheal: ["Executioner's Calling", "Chempunk Chainsword"],
    antitank: ["Serylda's Grudge", "Black Cleaver"],
    antishield: ["Serpent's Fang"],
    vsPhysBurst: ["Death's Dance", "Guardian Angel"],
    vsMagicBurst: ["Hexdrinker", "Maw of Malmortius", "Edge of Night"],
    qss: ["Quicksilver Sash", "Mercurial Scimitar"],
    bootsVsAA: "Plated Steelcaps",
    bootsVsMagicCC: "Mercury's Treads",
    bootsDefault: "Ionian Boots of Lucidity",
  },
  fighter: {
    antiheal: ["Executioner's Calling", "Chempunk Chainsword"],
    antitank: ["Black Cleaver", "Blade of the Ruined King"],
    vsPhysBurst: ["Death's Dance", "Sterak's Gage"],
    vsMagicBurst: ["Hexdrinker", "Maw of Malmortius", "Wit's End"],
    qss: ["Quicksilver Sash", "Mercurial Scimitar", "Silvermere Dawn"],
    bootsVsAA: "Plated Steelcaps",
    bootsVsMagicCC: "Mercury's Treads",
    bootsDefault: "Plated Steelcaps",
  },
  tank: {
    antiheal: ["Bramble Vest", "Thornmail"],
    antitank: ["Blade of the Ruined King"],
    vsAA: ["Frozen Heart", "Randuin's Omen"],
    vsCrit: ["Randuin's Omen"],
    vsPhysBurst: ["Dead Man's Plate"],
    vsMagicBurst: ["Kaenic Rookern"],
    vsSustainedMagic: ["Force of Nature", "Spirit Visage"],
    bootsVsAA: "Plated Steelcaps",
    bootsVsMagicCC: "Mercury's Treads",
    bootsDefault: "Plated Steelcaps",
  },
  enchanter: {
    antiheal: ["Oblivion Orb", "Chemtech Putrifier"],
    antitank: [],
    vsPhysBurst: ["Zhonya's Hourglass"],
    vsMagicBurst: ["Banshee's Veil"],
    bootsVsAA: "Plated Steelcaps",
    bootsVsMagicCC: "Mercury's Treads",
    bootsDefault: "Ionian Boots of Lucidity",
  },
};

/** Items that answer the biggest enemy threat, by its profile and the player's class. */
export const threatResponseItems: Readonly<Record<ThreatProfile, ClassTable>> = {
  adburst: {
    marksman: ["Guardian Angel", "Immortal Shieldbow"],
    mage: ["Seeker's Armguard", "Zhonya's Hourglass"],
    assassin: ["Edge of Night", "Death's Dance"],
    fighter: ["Death's Dance", "Sterak's Gage"],
    tank: ["Dead Man's Plate", "Thornmail"],
    enchanter: ["Zhonya's Hourglass", "Locket of the Iron Solari"],
  },
  addps: {
    marksman: ["Guardian Angel", "Immortal Shieldbow"],
    mage: ["Seeker's Armguard", "Zhonya's Hourglass"],
    assassin: ["Death's Dance", "Guardian Angel"],
    fighter: ["Death's Dance", "Sterak's Gage"],
    tank: ["Frozen Heart", "Randuin's Omen"],
    enchanter: ["Zhonya's Hourglass", "Locket of the Iron Solari"],
  },
  apburst: {
    marksman: ["Hexdrinker", "Maw of Malmortius"],
    mage: ["Banshee's Veil"],
    assassin: ["Hexdrinker", "Maw of Malmortius", "Edge of Night"],
    fighter: ["Hexdrinker", "Maw of Malmortius"],
    tank: ["Kaenic Rookern"],
    enchanter: ["Banshee's Veil"],
  },
  apdps: {
    marksman: ["Maw of Malmortius", "Wit's End"],
    mage: ["Banshee's Veil"],
    assassin: ["Maw of Malmortius"],
    fighter: ["Wit's End", "Maw of Malmortius"],
    tank: ["Force of Nature", "Spirit Visage"],
    enchanter: ["Banshee's Veil"],
  },
  cc: {
    marksman: ["Quicksilver Sash", "Mercurial Scimitar"],
    mage: ["Banshee's Veil", "Mercury's Treads"],
    assassin: ["Quicksilver Sash", "Edge of Night"],
    fighter: ["Silvermere Dawn", "Mercury's Treads"],
    tank: ["Mercury's Treads"],
    enchanter: ["Mercury's Treads"],
  },
  frontline: {
    marksman: ["Lord Dominik's Regards", "Blade of the Ruined King"],
    mage: ["Void Staff", "Liandry's Torment"],
    assassin: ["Serylda's Grudge", "Black Cleaver"],
    fighter: ["Black Cleaver", "Blade of the Ruined King"],
    tank: ["Blade of the Ruined King"],
    enchanter: [],
  },
};

/** Each class's curated core build: six items in build order. */
export const coreItemsByClass: ClassTable = {
  marksman: [
    "Kraken Slayer", "Infinity Edge", "Lord Dominik's Regards", "Bloodthirster", "Phantom Dancer",
    "Guardian Angel",
  ],
  mage: [
    "Luden's Companion", "Shadowflame", "Rabadon's Deathcap", "Void Staff", "Zhonya's Hourglass",
    "Liandry's Torment",
  ],
  assassin: [
    "Youmuu's Ghostblade", "Eclipse", "Edge of Night", "Serylda's Grudge", "Opportunity",
    "Voltaic Cyclosword",
  ],
  fighter: [
    "Trinity Force", "Sterak's Gage", "Death's Dance", "Black Cleaver", "Sundered Sky",
    "Spirit Visage",
  ],
  tank: [
    "Sunfire Aegis", "Thornmail", "Kaenic Rookern", "Jak'Sho, The Protean", "Unending Despair",
    "Heartsteel",
  ],
  enchanter: [
    "Moonstone Renewer", "Redemption", "Ardent Censer", "Staff of Flowing Water",
    "Mikael's Blessing", "Locket of the Iron Solari",
  ],
};

// Only the first tag decides the class; anything that is not listed plays as a fighter.
const classByFirstTag: ReadonlyMap<string, ChampionClass> = new Map<string, ChampionClass>([
  ['Marksman', 'marksman'],
  ['Mage', 'mage'],
  ['Assassin', 'assassin'],
  ['Tank', 'tank'],
  ['Support', 'enchanter'],
]);

/**
 * The class a champion plays: its entry in `classOverrides`, or else the class of its first tag
 * (no tags counts as "Fighter"). A champion tagged "Tank" then "Fighter" is a tank.
 */
export function championClass(champion: Champion): ChampionClass {
  const override = classOverrides.get(champion.name);
  if (override !== undefined) return override;
  return classByFirstTag.get(champion.tags[0] ?? 'Fighter') ?? 'fighter';
}

const marksmanSplit: DamageSplit = { phys: 0.85, magic: 0.15, tru: 0 };

/**
 * How a champion's damage splits: its entry in `damageSplitOverrides`; else 0.85/0.15/0 for any
 * champion tagged "Marksman" (in any place); else its attack and magic ratings in proportion,
 * e.g. attack 8 and magic 2 give 0.8/0.2/0. Both ratings 0 give three zeros. Only the overrides
 * carry true damage.
 */
export function damageSplit(champion: Champion): DamageSplit {
  const override = damageSplitOverrides.get(champion.name);
  if (override !== undefined) return override;
  if (champion.tags.includes('Marksman')) return marksmanSplit;
  const { attack, magic } = champion.info;
  const sum = attack + magic === 0 ? 1 : attack + magic;
  return { phys: attack / sum, magic: magic / sum, tru: 0 };
}
