// The champion's splash art behind the page. The window paints in software, and every repaint
// that overlaps the art would scale it, mask it and blend it through an opacity layer again; so
// the art is composed once per champion and size into a canvas of exactly the drawn size (scaled
// to cover, faded to the left, shaded to the bottom, its strength baked in), which a repaint
// merely copies. It is composed again when the box changes size or the screen's pixel density.
import { championSplashUrl, type Champion } from '../../data/catalogue';
import { requireElement } from '../dom/widgets';

/** Where the art sits once scaled to cover its box: this share of the spare width is right of it. */
const spareRightShare = 0.18;
/** And this share of the spare height is above it. */
const spareTopShare = 0.12;
/** The fade from the box's right edge (0) to its left edge (1): the art's alpha at each stop. */
const fadeStops: ReadonlyArray<readonly [number, number]> = [
  [0, 1],
  [0.55, 0.7],
  [1, 0],
];
/** The shade from the top (0) to the bottom (1): the page's background colour at each alpha. */
const shadeColour = '10, 10, 11';
const shadeStops: ReadonlyArray<readonly [number, number]> = [
  [0, 0],
  [0.35, 0],
  [1, 0.85],
];
/** The art's strength over the page. */
const artOpacity = 0.4;

/** A rectangle in the box's pixels. */
export interface Placement {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** The image scaled to cover the box, keeping its proportions, placed at the art's anchor. */
export function coverPlacement(boxWidth: number, boxHeight: number, imageWidth: number, imageHeight: number): Placement {
  const scale = Math.max(boxWidth / imageWidth, boxHeight / imageHeight);
  const width = imageWidth * scale;
  const height = imageHeight * scale;
  return {
    x: (boxWidth - width) * (1 - spareRightShare),
    y: (boxHeight - height) * spareTopShare,
    width,
    height,
  };
}

/** Draws the art into `canvas` at `width` x `height` device pixels: the whole look in one bitmap. */
export function composeSplash(canvas: HTMLCanvasElement, image: CanvasImageSource & { naturalWidth: number; naturalHeight: number }, width: number, height: number): void {
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context || width === 0 || height === 0 || image.naturalWidth === 0 || image.naturalHeight === 0) return;
  // The quality the engine scales a background image with.
  context.imageSmoothingQuality = 'medium';
  const place = coverPlacement(width, height, image.naturalWidth, image.naturalHeight);
  context.drawImage(image, place.x, place.y, place.width, place.height);

  const shade = context.createLinearGradient(0, 0, 0, height);
  for (const [at, alpha] of shadeStops) shade.addColorStop(at, `rgba(${shadeColour}, ${alpha})`);
  context.fillStyle = shade;
  context.fillRect(0, 0, width, height);

  // The fade and the strength together: every pixel's alpha times the fade's alpha times the strength.
  const fade = context.createLinearGradient(width, 0, 0, 0);
  for (const [at, alpha] of fadeStops) fade.addColorStop(at, `rgba(0, 0, 0, ${alpha * artOpacity})`);
  context.globalCompositeOperation = 'destination-in';
  context.fillStyle = fade;
  context.fillRect(0, 0, width, height);
}

/** The loaded art of each splash element, kept for composing it again at a new size. */
const loadedArt = new WeakMap<HTMLElement, HTMLImageElement>();

function canvasOf(splash: HTMLElement): HTMLCanvasElement {
  const existing = splash.querySelector('canvas');
  if (existing) return existing;
  const canvas = document.createElement('canvas');
  splash.append(canvas);
  // Composed again whenever the box changes size; the observer also reports the first size. A
  // move to a screen of another pixel density leaves the box's size as it was, so that is
  // watched on its own.
  new ResizeObserver(() => compose(splash)).observe(splash);
  onPixelRatioChange(() => compose(splash));
  return canvas;
}

/** Calls `changed` each time the window's device pixel ratio changes, for as long as the page lives. */
function onPixelRatioChange(changed: () => void): void {
  if (typeof matchMedia !== 'function') return;
  // A query matches one ratio only, so each change moves the watch to a query of the new one.
  matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener(
    'change',
    () => {
      changed();
      onPixelRatioChange(changed);
    },
    { once: true },
  );
}

function compose(splash: HTMLElement): void {
  const canvas = canvasOf(splash);
  const image = loadedArt.get(splash);
  const ratio = window.devicePixelRatio || 1;
  if (!image) {
    canvas.width = 0;
    canvas.height = 0;
    return;
  }
  composeSplash(canvas, image, Math.round(splash.clientWidth * ratio), Math.round(splash.clientHeight * ratio));
}

/** Shows the champion's splash art behind the page; the art is fetched only when the champion changes. */
export function updateSplash(champion: Champion | undefined): void {
  const splash = requireElement('#splash');
  // A class list writes its attribute even when the class is already there or already gone.
  if (!champion) {
    if (splash.classList.contains('on')) splash.classList.remove('on');
    return;
  }
  if (splash.dataset['champ'] !== champion.id) {
    const id = champion.id;
    splash.dataset['champ'] = id;
    loadedArt.delete(splash);
    compose(splash);
    const image = new Image();
    image.addEventListener('load', () => {
      // A later champion may have taken the box while this art loaded.
      if (splash.dataset['champ'] !== id) return;
      loadedArt.set(splash, image);
      compose(splash);
    });
    image.src = championSplashUrl(champion);
  }
  if (!splash.classList.contains('on')) splash.classList.add('on');
}
