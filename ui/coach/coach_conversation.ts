// The coach's conversation: each question goes out with the position's verified facts, its
// pieces, the engine's move and plan in words; the answer is checked against the position, asked
// once more when it names what is not there, and replaced by the facts when it does again.
import { signal } from '@preact/signals';
import { core } from '../core/core';
import type { AllowedMove, AnalysisResult, ChatMessage, CoachRequest, Color, EngineLine } from '../core/types';
import type { GameTree } from '../core/types';
import type { ReviewedMove } from '../core/types';
import { askCoach, COACH_SILENT, type CoachAnswer, type CoachOptions } from './ask_coach';

export const HISTORY_MESSAGES = 4;
export const HISTORY_TEXT_CHARS = 1500;
export const QUESTION_CHARS = 1000;
export const PLAN_MOVES = 4;

/** Where a question is asked from. */
export interface CoachContext {
  /** The reviewed move the board shows right after, when a review is loaded. */
  reviewed: ReviewedMove | null;
  /** The board's tree: the analysis board's or the bot game's. */
  tree: GameTree;
  playerColor: Color;
  /** The board's analysis when it matches its position, else a new one; null on failure. */
  analysis: () => Promise<AnalysisResult | null>;
}

export interface PreparedQuestion {
  request: CoachRequest;
  allowed: AllowedMove[];
  facts: string[];
  bestMoveText: string | null;
}

const cut = (text: string, chars: number) => [...text].slice(0, chars).join('');

/** Everything a question sends and the check needs, from the board, its review and its engine line. */
export async function prepareQuestion(context: CoachContext, question: string, history: ChatMessage[]): Promise<PreparedQuestion> {
  const { reviewed, tree } = context;
  const node = tree.current();
  const parent = node.parentId ? tree.getNode(node.parentId) : null;
  const discussed = reviewed ? reviewed.fenBefore : node.fen;
  let line: EngineLine | null = null;
  if (!reviewed) {
    const analysis = await context.analysis();
    line = analysis && analysis.fen === node.fen ? ([...analysis.lines].sort((a, b) => a.multipv - b.multipv)[0] ?? null) : null;
  }

  const bestMoveText = reviewed ? reviewed.bestText : line ? core().describeMove(node.fen, line.bestUci) : null;
  const phrase = reviewed
    ? core().evalWords(reviewed.evalCpWhite, reviewed.mateWhite)
    : line
      ? core().evalWords(line.evalCpWhite, line.mateWhite)
      : null;
  const facts = [...(phrase ? [`Évaluation de Stockfish : ${phrase}.`] : []), ...core().positionFacts(discussed, context.playerColor)];

  const allowed: AllowedMove[] = reviewed
    ? [{ fenBefore: reviewed.fenBefore, uci: reviewed.uci }, { fenBefore: reviewed.fenBefore, uci: reviewed.bestUci }]
    : node.uci && parent
      ? [{ fenBefore: parent.fen, uci: node.uci }]
      : [];
  // The engine's continuation in words, as far as its moves are legal from the discussed position.
  const plan: string[] = [];
  if (line) {
    const walker = boardTreeAt(discussed);
    if (walker) {
      for (const uci of line.pvUci.slice(0, PLAN_MOVES)) {
        const before = walker.current().fen;
        if (!walker.playUci(uci)) break;
        allowed.push({ fenBefore: before, uci });
        plan.push(core().describeMove(before, uci));
      }
      walker.delete();
    }
  }

  const lastMoveText = reviewed ? reviewed.playedText : node.uci && parent ? core().describeMove(parent.fen, node.uci) : null;
  const bestMoveSan = reviewed ? reviewed.bestSan : line?.bestSan;
  const opening = tree.identifyOpening();
  const request: CoachRequest = {
    fen: discussed,
    boardText: core().describeBoard(discussed),
    facts,
    planText: plan,
    ...(opening?.name ? { openingName: opening.name } : {}),
    ...(lastMoveText ? { lastMoveText } : {}),
    ...(bestMoveSan ? { bestMoveSan } : {}),
    ...(bestMoveText ? { bestMoveText } : {}),
    ...(reviewed ? { classification: reviewed.classification } : {}),
    playerColor: context.playerColor,
    history: history.map((message) => ({ role: message.role, text: cut(message.text, HISTORY_TEXT_CHARS) })),
    question: cut(question, QUESTION_CHARS),
  };
  return { request, allowed, facts, bestMoveText };
}

function boardTreeAt(fen: string): GameTree | null {
  const created = core().GameTree.create(fen);
  return 'error' in created ? null : (created as GameTree);
}

/** The question, its check and the one retry; the reply the player sees. */
export async function answerQuestion(prepared: PreparedQuestion, options: CoachOptions, ask = askCoach): Promise<string> {
  const { request, allowed, facts, bestMoveText } = prepared;
  const check = (answer: CoachAnswer) => core().findUngroundedMentions(answer.explanation, request.fen, allowed);
  let answer = await ask(request, options);
  let wrong = check(answer);
  if (wrong.length > 0) {
    const retry = core().coachRetryQuestion(request.question ?? '', wrong);
    answer = await ask({ ...request, question: cut(retry, QUESTION_CHARS) }, options);
    wrong = check(answer);
  }
  const reply = wrong.length === 0 ? answer.explanation : core().coachFactsReply(facts);
  return core().withEngineAdvice(reply, bestMoveText);
}

/** The shell's one conversation: its messages, whether a question is out, and its counter. */
export class CoachConversation {
  readonly messages = signal<ChatMessage[]>([]);
  readonly busy = signal(false);
  private counter = 0;

  constructor(private readonly ask: (request: CoachRequest, options: CoachOptions) => Promise<CoachAnswer> = askCoach) {}

  /** Asks `question` from `context`; the answer lands only if the conversation was not cleared meanwhile. */
  async askQuestion(question: string, context: CoachContext, options: CoachOptions): Promise<void> {
    const asked = this.counter;
    const history = this.messages.value.slice(-HISTORY_MESSAGES);
    this.messages.value = [...this.messages.value, { role: 'player', text: question }];
    this.busy.value = true;
    let reply: string;
    try {
      const prepared = await prepareQuestion(context, question, history);
      reply = await answerQuestion(prepared, options, this.ask);
    } catch (error) {
      reply = error instanceof Error && error.message ? error.message : COACH_SILENT;
    }
    if (this.counter !== asked) return;
    this.messages.value = [...this.messages.value, { role: 'coach', text: reply }];
    this.busy.value = false;
  }

  clear(): void {
    this.counter += 1;
    this.messages.value = [];
    this.busy.value = false;
  }
}
