// What a server's review must hold before anything reads it: both side summaries (their accuracy
// is written into the saved game) and the reviewed plies the review screen walks through.
import Ajv from 'ajv';
import { compiledOnFirstUse } from '../bridge/compiled_on_first_use';

const count = { type: 'integer', minimum: 0 } as const;

const sideSummary = {
  type: 'object',
  required: ['accuracy', 'best', 'good', 'inaccuracy', 'mistake', 'blunder'],
  properties: {
    accuracy: { type: 'number', minimum: 0, maximum: 100 },
    best: count,
    good: count,
    inaccuracy: count,
    mistake: count,
    blunder: count,
  },
} as const;

const reviewedMove = {
  type: 'object',
  required: ['ply', 'mover', 'san', 'uci', 'fenBefore', 'fenAfter', 'evalCpWhite', 'accuracy', 'classification'],
  properties: {
    ply: { type: 'integer', minimum: 1 },
    mover: { enum: ['white', 'black'] },
    san: { type: 'string' },
    uci: { type: 'string' },
    fenBefore: { type: 'string' },
    fenAfter: { type: 'string' },
    evalCpWhite: { type: 'integer' },
    mateWhite: { type: ['integer', 'null'] },
    winPercentWhite: { type: 'number' },
    accuracy: { type: 'number' },
    classification: { type: 'string' },
  },
} as const;

const gameReviewSchema = {
  type: 'object',
  required: ['headers', 'whiteSummary', 'blackSummary', 'plies'],
  properties: {
    headers: { type: 'object', required: ['white', 'black'], properties: { white: { type: 'string' }, black: { type: 'string' } } },
    whiteSummary: sideSummary,
    blackSummary: sideSummary,
    plies: { type: 'array', items: reviewedMove },
  },
} as const;

export const isServerGameReview = compiledOnFirstUse(() => new Ajv({ strict: false }).compile(gameReviewSchema));
