export const tileSizes: Readonly<Record<'champion' | 'item' | 'splash', { width: number; height: number }>>;
export function initials(name: string): string;
export function placeholderSvg(kind: 'champion' | 'item' | 'splash', name: string): string;
