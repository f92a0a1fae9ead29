// A screenshot of the app's window as it is now, through the driver.
import type { Session } from './webdriver';

/**
 * A PNG of the window. The driver's screenshot waits for the page's next presentation, and a page
 * whose polls change nothing presents none (each poll patches only what changed); a dot the eye
 * cannot see, repainted for a few seconds, gives it one.
 */
export async function windowScreenshot(session: Session): Promise<Buffer> {
  await session.execute(
    `const dot = document.createElement('div');
     dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
     document.body.append(dot);
     let count = 0;
     const timer = setInterval(() => {
       dot.style.background = count % 2 ? 'rgba(0,0,0,0.01)' : 'rgba(0,0,0,0.02)';
       count += 1;
       if (count > 100) { clearInterval(timer); dot.remove(); }
     }, 50);`,
  );
  return session.screenshot();
}
