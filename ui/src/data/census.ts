// The census of a team: how its damage splits, and who heals, shields, tanks, dives and locks down.
import type { Champion } from './catalogue';
import {
  damageSplit,
  hardCcChampions,
  majorHealers,
  minorHealers,
  shieldChampions,
  suppressors,
} from './knowledge';

/** The census of one team. Every list holds display names in the order of the input team. */
export interface CompositionProfile {
  /** Physical share of the team's combined damage, 0 to 1. */
  readonly phys: number;
  /** Magic share of the team's combined damage, 0 to 1. */
  readonly magic: number;
  /** True-damage share of the team's combined damage, 0 to 1. */
  readonly tru: number;
  /** Major healers. */
  readonly healers1: readonly string[];
  /** Lesser healers that are not major ones. */
  readonly healers2: readonly string[];
  readonly shielders: readonly string[];
  /** Members tagged "Tank" in any place. */
  readonly tanks: readonly string[];
  /** Members tagged "Assassin" in any place. */
  readonly assassins: readonly string[];
  /** Members with hard crowd control. */
  readonly hardCC: readonly string[];
  /** Members whose lockdown is a suppression. */
  readonly suppression: readonly string[];
}

/**
 * Takes the census of a team's known champions. The damage shares are the members' splits summed
 * and scaled to 1 (the mean when every split sums to 1); an empty team, or one whose splits are
 * all zero, gets three zero shares.
 */
export function profileComposition(team: readonly Champion[]): CompositionProfile {
  let phys = 0;
  let magic = 0;
  let tru = 0;
  const healers1: string[] = [];
  const healers2: string[] = [];
  const shielders: string[] = [];
  const tanks: string[] = [];
  const assassins: string[] = [];
  const hardCC: string[] = [];
  const suppression: string[] = [];

  for (const champion of team) {
    const split = damageSplit(champion);
    phys += split.phys;
    magic += split.magic;
    tru += split.tru;

    const name = champion.name;
    if (majorHealers.includes(name)) healers1.push(name);
    else if (minorHealers.includes(name)) healers2.push(name);
    if (shieldChampions.includes(name)) shielders.push(name);
    if (champion.tags.includes('Tank')) tanks.push(name);
    if (champion.tags.includes('Assassin')) assassins.push(name);
    if (hardCcChampions.includes(name)) hardCC.push(name);
    if (suppressors.includes(name)) suppression.push(name);
  }

  const total = phys + magic + tru === 0 ? 1 : phys + magic + tru;
  return {
    phys: phys / total,
    magic: magic / total,
    tru: tru / total,
    healers1,
    healers2,
    shielders,
    tanks,
    assassins,
    hardCC,
    suppression,
  };
}
