import { describe, expect, test } from 'vitest';
import { formatClock, formatPercent, formatThousands } from '../../../src/app/views/formats';
import { descriptionLines } from '../../../src/app/chrome/tooltip';

describe('formats', () => {
  test.each([
    ['formatClock', formatClock, 1247, '20:47'],
    ['formatClock', formatClock, 59.9, '0:59'],
    ['formatClock', formatClock, 0, '0:00'],
    ['formatClock', formatClock, 3600.5, '60:00'],
    ['formatPercent', formatPercent, 0.125, '13%'],
    ['formatPercent', formatPercent, 0.4, '40%'],
    ['formatPercent', formatPercent, 0.285, '29%'],
    ['formatPercent', formatPercent, 0, '0%'],
    ['formatThousands', formatThousands, 999.6, '1000'],
    ['formatThousands', formatThousands, 999.4, '999'],
    ['formatThousands', formatThousands, 2345, '2.3k'],
    ['formatThousands', formatThousands, 2350, '2.4k'],
    ['formatThousands', formatThousands, 1000, '1.0k'],
    ['formatThousands', formatThousands, 12345, '12.3k'],
  ])('%s(%s) is %s', (_name, format, value, text) => {
    expect(format(value)).toBe(text);
  });
});

describe('description lines', () => {
  test.each([
    ['two line breaks in a row give no empty line', '<stats>+40 Armor<br><br>+300 Health</stats>', ['+40 Armor', '+300 Health']],
    ['every spelling of the break tag; a space after "<" makes any other tag', 'a<BR>b<br/>c<br />d< br>e', ['a', 'b', 'c', 'de']],
    ['list items open lines and close silently', '<ul><li>First</li><LI>Second</LI></ul>', ['First', 'Second']],
    ['other tags go, &nbsp; is a space, other entities stay', '<passive>Echo:</passive>&nbsp;deals&amp;more', ['Echo: deals&amp;more']],
    ['markup that would run is reduced to its text', '<script>alert(1)</script><img src=x onerror="alert(2)">After', ['alert(1)After']],
    ['an empty description has no lines', '', []],
  ])('%s', (_name, description, lines) => {
    expect(descriptionLines(description)).toEqual(lines);
  });
});
