// Shapes of the server's answers, checked before a caller reads them: a malformed answer fails
// like a server error instead of breaking a screen later.
import Ajv, { type JSONSchemaType, type ValidateFunction } from 'ajv';
import { compiledOnFirstUse } from './compiled_on_first_use';

const ajv = new Ajv({ allErrors: false, strict: false });

const integer = { type: 'integer' } as const;
const nullableInteger = { type: ['integer', 'null'] } as const;
const texts = { type: 'array', items: { type: 'string' } } as const;

const engineLine = {
  type: 'object',
  required: ['multipv', 'evalCpWhite', 'mateWhite', 'bestUci', 'bestSan', 'pvUci', 'pvSan'],
  properties: {
    multipv: integer,
    evalCpWhite: integer,
    mateWhite: nullableInteger,
    bestUci: { type: 'string' },
    bestSan: { type: 'string' },
    pvUci: texts,
    pvSan: texts,
  },
} as const;

const analysisResultSchema = {
  type: 'object',
  required: ['fen', 'turn', 'evalCpWhite', 'mateWhite', 'winPercentWhite', 'lines'],
  properties: {
    fen: { type: 'string' },
    turn: { enum: ['white', 'black'] },
    evalCpWhite: integer,
    mateWhite: nullableInteger,
    winPercentWhite: { type: 'number', minimum: 0, maximum: 100 },
    opening: {
      anyOf: [{ type: 'null' }, { type: 'object', required: ['eco', 'name'], properties: { eco: { type: 'string' }, name: { type: 'string' } } }],
    },
    lines: { type: 'array', items: engineLine },
  },
} as const;

const optionalNumber = { type: 'number' } as const;

const chessComProfileSchema = {
  type: 'object',
  required: ['username', 'recentGames'],
  properties: {
    username: { type: 'string' },
    avatar: { type: 'string' },
    title: { type: 'string' },
    country: { type: 'string' },
    ratings: { type: 'object', properties: { bullet: optionalNumber, blitz: optionalNumber, rapid: optionalNumber } },
    recentGames: {
      type: 'array',
      items: {
        type: 'object',
        required: ['id', 'white', 'black', 'resultText', 'timeClass', 'playerColor', 'endTime', 'pgn'],
        properties: {
          id: { type: 'string' },
          white: { type: 'string' },
          black: { type: 'string' },
          whiteRating: optionalNumber,
          blackRating: optionalNumber,
          resultText: { type: 'string' },
          timeClass: { type: 'string' },
          playerWon: { type: ['boolean', 'null'] },
          playerColor: { enum: ['white', 'black'] },
          endTime: { type: 'number' },
          pgn: { type: 'string' },
        },
      },
    },
  },
} as const;

const phases = {
  type: 'object',
  required: ['opening', 'middlegame', 'endgame'],
  properties: { opening: optionalNumber, middlegame: optionalNumber, endgame: optionalNumber },
} as const;

const openingStats = {
  type: 'array',
  items: {
    type: 'object',
    required: ['eco', 'name', 'games', 'winRatePct'],
    properties: { eco: { type: 'string' }, name: { type: 'string' }, games: optionalNumber, winRatePct: optionalNumber },
  },
} as const;

const scanReportSchema = {
  type: 'object',
  required: [
    'gamesAnalyzed', 'overallWinRatePct', 'overallAccuracy', 'trainingPriorities', 'phaseAccuracy',
    'phaseBlunders', 'bestOpenings', 'weakestOpenings', 'timeManagement', 'criticalBlunders',
  ],
  properties: {
    gamesAnalyzed: optionalNumber,
    overallWinRatePct: optionalNumber,
    overallAccuracy: optionalNumber,
    coachSynthesis: { type: 'string' },
    trainingPriorities: texts,
    phaseAccuracy: phases,
    phaseBlunders: phases,
    bestOpenings: openingStats,
    weakestOpenings: openingStats,
    timeManagement: {
      type: 'object',
      required: ['impulsiveBlunders', 'timeTroubleBlunders'],
      properties: { impulsiveBlunders: optionalNumber, timeTroubleBlunders: optionalNumber },
    },
    criticalBlunders: {
      type: 'array',
      items: {
        type: 'object',
        required: ['gameLabel', 'moveNumber', 'playedSan', 'evalDropPawns', 'fenBefore', 'bestUci', 'playerColor'],
        properties: {
          gameLabel: { type: 'string' },
          moveNumber: optionalNumber,
          playedSan: { type: 'string' },
          evalDropPawns: optionalNumber,
          fenBefore: { type: 'string' },
          bestUci: { type: 'string' },
          playerColor: { enum: ['white', 'black'] },
        },
      },
    },
  },
} as const;

function compile<T>(schema: object): (value: unknown) => value is T {
  return compiledOnFirstUse(() => ajv.compile<T>(schema as JSONSchemaType<T>) as ValidateFunction<T>);
}

export const isAnalysisResult = compile(analysisResultSchema);
export const isChessComProfile = compile(chessComProfileSchema);
export const isScanReport = compile(scanReportSchema);
