// The coach's facts, inventory, answer check and prompt through the real module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();

test('facts, inventory and the answer check cross as plain values', () => {
  assert.deepEqual(core.positionFacts('4k3/1r6/3N4/8/8/8/8/4K3 b - - 0 30', 'white'), [
    'Le roi adverse est en échec.',
    'Le joueur a 2 point(s) de matériel de moins.',
    'Fourchette du joueur : cavalier d6 attaque tour b7 et roi e8.',
    'Pièce adverse attaquée et non défendue : tour b7 (par cavalier d6).',
  ]);
  assert.deepEqual(core.positionFacts(core.startingFen, 'green'), []);
  assert.equal(core.describeBoard('4k3/8/8/8/8/8/8/4K3 w - - 0 1'), 'Blancs : roi e1. Noirs : roi e8. Trait aux Blancs.');
  const allowed = [{ fenBefore: core.startingFen, uci: 'g1f3' }, { nonsense: true }];
  assert.deepEqual(core.findUngroundedMentions('Le cavalier en f3, la tour en h5, puis e2-e4.', core.startingFen, allowed), ['tour h5', 'e2-e4']);
  assert.deepEqual(core.findUngroundedMentions('La tour en h5.', core.startingFen, null), ['tour h5']);
});

test('the prompt is built from a request within its limits, else the field at fault', () => {
  const prompt = core.buildCoachPrompt({ fen: core.startingFen, question: 'Quel est mon plan ?', playerColor: 'white', hintLevel: 1 });
  assert.equal(prompt.user, `Position FEN : ${core.startingFen}\nLe joueur que tu conseilles a les Blancs.\nQuestion du joueur : Quel est mon plan ?`);
  assert.match(prompt.system, /\nMODE INDICE NIVEAU 1 : /);
  assert.deepEqual(core.buildCoachPrompt({ fen: core.startingFen, question: 'x'.repeat(1001) }), { error: 'champ invalide : question' });
  assert.deepEqual(core.buildCoachPrompt({ fen: 'short' }), { error: 'champ invalide : fen' });
});
