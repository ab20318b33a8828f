// The part of a server's bot move the match reads: a move it can play and a line to show.
import Ajv from 'ajv';
import { compiledOnFirstUse } from '../bridge/compiled_on_first_use';

const botMoveSchema = {
  type: 'object',
  required: ['uci', 'flavorLine'],
  properties: {
    uci: { type: 'string', pattern: '^[a-h][1-8][a-h][1-8][qrbn]?$' },
    flavorLine: { type: 'string' },
  },
} as const;

export const isServerBotMove = compiledOnFirstUse(() => new Ajv({ strict: false }).compile(botMoveSchema));
