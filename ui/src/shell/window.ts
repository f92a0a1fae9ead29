// The app's window: its operations, and the drag regions of the page's own title bar.
import { callService, dragRegionAttribute } from './core';

/** The window the document runs in. Every operation rejects with a failure text when refused. */
export interface AppWindow {
  readonly label: string;
  minimize(): Promise<void>;
  close(): Promise<void>;
  setAlwaysOnTop(flag: boolean): Promise<void>;
  /** Moves the window with the pointer; refused when no pointer button is down any more. */
  startDragging(): Promise<void>;
  toggleMaximize(): Promise<void>;
}

const currentWindow: AppWindow = {
  label: 'main',
  minimize: () => callService<null>('window', 'minimize').then(() => undefined),
  close: () => callService<null>('window', 'close').then(() => undefined),
  setAlwaysOnTop: (flag) => callService<null>('window', 'set_always_on_top', { value: flag }).then(() => undefined),
  startDragging: () => callService<null>('window', 'start_dragging').then(() => undefined),
  toggleMaximize: () => callService<null>('window', 'toggle_maximize').then(() => undefined),
};

/** The handle of the window in which the document runs (there is only one). */
export function getCurrentWindow(): AppWindow {
  return currentWindow;
}

/** Only what the drag handler reads of a pointer press, so tests can build one without a DOM. */
export interface PressEvent {
  readonly button: number;
  readonly detail: number;
  readonly target: unknown;
  preventDefault(): void;
}

function isDragRegion(target: unknown): boolean {
  const element = target as { hasAttribute?: (name: string) => boolean } | null;
  return typeof element?.hasAttribute === 'function' && element.hasAttribute(dragRegionAttribute);
}

/**
 * Makes every element that itself carries the drag-region marker move the window: a press of the
 * main button starts a move, a double press toggles maximise. Children without the marker (the
 * title bar's buttons) keep their clicks. Returns the function that removes the handler.
 */
export function installDragRegions(events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>, appWindow: AppWindow): () => void {
  const onPress = (event: Event): void => {
    const press = event as unknown as PressEvent;
    if (press.button !== 0 || !isDragRegion(press.target)) return;
    press.preventDefault();
    const operation = press.detail === 2 ? appWindow.toggleMaximize() : appWindow.startDragging();
    // A refused move (the button was already up) needs no answer from the page.
    operation.catch(() => undefined);
  };
  events.addEventListener('mousedown', onPress);
  return () => events.removeEventListener('mousedown', onPress);
}
