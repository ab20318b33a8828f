// @vitest-environment jsdom
// The analysis board's arrow keys stay with the coach's field, the PGN field, a list and any open
// dialog (the profile card, a question); otherwise they are the board's.
import { afterEach, describe, expect, it } from 'vitest';
import { keyBelongsElsewhere } from '../app/analysis/board_keys';

function pressOn(target: EventTarget): boolean {
  let taken: boolean | null = null;
  const listener = (event: Event) => (taken = keyBelongsElsewhere(event as KeyboardEvent));
  globalThis.addEventListener('keydown', listener);
  target.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
  globalThis.removeEventListener('keydown', listener);
  return taken as unknown as boolean;
}

describe('arrow keys on the analysis board', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it.each([
    ['the coach question field', '<input placeholder="Ta question au coach...">', 'input', true],
    ['the pasted PGN', '<textarea placeholder="Coller un PGN"></textarea>', 'textarea', true],
    ['a selection list', '<select><option>1</option></select>', 'select', true],
    ['a button of the panel', '<button>Fin</button>', 'button', false],
  ])('%s', (_name, html, selector, expected) => {
    document.body.innerHTML = html;
    expect(pressOn(document.querySelector(selector)!)).toBe(expected);
  });

  it('an open dialog keeps them wherever the focus is', () => {
    document.body.innerHTML = '<button>Fin</button>';
    expect(pressOn(document.body)).toBe(false);
    document.body.insertAdjacentHTML('beforeend', '<div role="dialog">Profil</div>');
    expect(pressOn(document.querySelector('button')!)).toBe(true);
  });
});
