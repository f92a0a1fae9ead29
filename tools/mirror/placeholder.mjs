// Placeholder images for the mirror: a dark tile with a name's initials.
//
// The tiles are SVG, sent as image/svg+xml. Browsers choose an <img>'s decoder by the response's
// content type, not by the ".png" or ".jpg" at the end of the path, so the pages show them like
// the real pictures. SVG needs no image encoder and no bitmap font, and its text stays sharp at
// every size the views draw.

/** Pixel sizes of the service's own pictures. */
export const tileSizes = {
  champion: { width: 120, height: 120 },
  item: { width: 64, height: 64 },
  splash: { width: 1215, height: 717 },
};

/** Up to two initials: "Nunu & Willump" gives "NW", "Kai'Sa" gives "K", "3089" gives "3". */
export function initials(name) {
  const words = name
    .replace(/['\u2019.]/gu, '')
    .split(/[^\p{L}\p{N}]+/u)
    .filter((word) => word !== '');
  return words
    .slice(0, 2)
    .map((word) => [...word][0].toUpperCase())
    .join('');
}

function escapeXml(text) {
  return text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** A stable, muted hue per name, so neighbouring tiles can be told apart. */
function hue(name) {
  let h = 0;
  for (const c of name) h = (h * 31 + c.codePointAt(0)) % 360;
  return h;
}

/** The SVG text of a tile of the given kind ("champion", "item" or "splash") for a name. */
export function placeholderSvg(kind, name) {
  const { width, height } = tileSizes[kind];
  const fontSize = Math.round(Math.min(width, height) * 0.4);
  const border = Math.max(1, Math.round(Math.min(width, height) / 40));
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
    `<title>${escapeXml(name)}</title>` +
    `<rect width="${width}" height="${height}" fill="hsl(${hue(name)}, 22%, 14%)"/>` +
    `<rect x="${border / 2}" y="${border / 2}" width="${width - border}" height="${height - border}" fill="none" stroke="#3c4354" stroke-width="${border}"/>` +
    `<text x="50%" y="50%" dy="0.35em" text-anchor="middle" font-family="Inter, 'DejaVu Sans', sans-serif" font-size="${fontSize}" font-weight="600" fill="#c8aa6e">${escapeXml(initials(name))}</text>` +
    `</svg>`
  );
}
