// The analysis board's arrow keys, and when they are not the board's to take.

/** A key press the board should not take: a dialog is open, or the focus is in a field or a list. */
export function keyBelongsElsewhere(event: KeyboardEvent): boolean {
  if (document.querySelector('dialog[open], [role="dialog"]')) return true;
  const target = event.target instanceof Element ? event.target : document.activeElement;
  return !!target?.closest('input, textarea, select, [contenteditable="true"]');
}
