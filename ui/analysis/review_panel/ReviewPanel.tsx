// The review panel of the analysis screen: the empty state, the verdict card with the preview of
// the best move, navigation, the evaluation graph and the four tabs.
import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight, FileUp, SkipForward } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { core } from '../../core/core';
import { moveNumberOfPly } from '../review_model';
import type { GameReview, ReviewedMove } from '../../core/types';
import { EvalGraph } from './EvalGraph';
import { SideSummaryCard } from './SideSummaryCard';
import './review_panel.css';

export const EMPTY_TITLE = 'Que veux-tu analyser ?';
export const EMPTY_TEXT =
  "Ou déplace directement les pièces sur l'échiquier pour explorer une position. Tes parties jouées se trouvent dans l'onglet « Mes parties ».";
export const LOADING_TEXT = 'Analyse de tous les coups en cours...';
export const PREVIEW_NOTE = 'Flèche rouge : le coup joué. Flèche verte : le meilleur coup.';
export const NO_REVIEW_TEXT = 'Lance le bilan pour voir la précision de chaque joueur.';

export type ReviewTab = 'Bilan' | 'Coups' | 'Coach' | 'Moteur';
const TABS: ReviewTab[] = ['Bilan', 'Coups', 'Coach', 'Moteur'];

export interface ReviewPanelProps {
  review: GameReview | null;
  loading: boolean;
  /** Share done while a local review runs (0 to 1), null when unknown. */
  progress: number | null;
  error: string | null;
  hasMoves: boolean;
  practiceText: string | null;
  currentPly: number;
  matched: ReviewedMove | null;
  freeText: string;
  previewing: boolean;
  onTogglePreview: () => void;
  onPlayBest: () => void;
  onImport: () => void;
  onRunReview: () => void;
  onStart: () => void;
  onBack: () => void;
  onForward: () => void;
  onEnd: () => void;
  onSelectPly: (ply: number) => void;
  onNextError: () => void;
  movesTab: ComponentChildren;
  coachTab: ComponentChildren;
  engineTab: ComponentChildren;
}

function VerdictCard(props: ReviewPanelProps) {
  const { matched, loading } = props;
  const style = matched ? core().classificationStyle(matched.classification) : null;
  const colours = style ? { borderColor: style.border, background: style.background } : undefined;
  let body: ComponentChildren;
  if (loading) {
    const share = props.progress;
    body = (
      <div data-review-loading>
        <p>{LOADING_TEXT}</p>
        <div class={`progress ${share === null ? 'indeterminate' : ''}`} role="progressbar" aria-valuenow={share === null ? undefined : Math.round(share * 100)}>
          <span style={share === null ? undefined : { width: `${Math.round(share * 100)}%` }} />
        </div>
        {share !== null && <p class="dim">{Math.round(share * 100)} %</p>}
      </div>
    );
  } else if (matched && style) {
    body = (
      <div data-verdict={matched.classification}>
        <p class="verdict-label">
          <span class="verdict-dot" style={{ background: style.dot }} /> {style.label}
        </p>
        <p class="verdict-move dim">
          <span class={`side-icon ${matched.mover}`} aria-hidden="true" /> coup {moveNumberOfPly(matched.ply)}
        </p>
        <p class="verdict-played">{matched.playedText}</p>
        <p class="verdict-comment">{matched.commentFr}</p>
        {matched.uci !== matched.bestUci && (
          <div class="button-row">
            <button type="button" class="button" data-preview-toggle onClick={props.onTogglePreview}>
              {props.previewing ? 'Revenir au coup joué' : 'Montrer le meilleur coup'}
            </button>
            {props.previewing && (
              <button type="button" class="button primary" onClick={props.onPlayBest}>
                Essayer ce coup
              </button>
            )}
          </div>
        )}
        {props.previewing && <p class="dim preview-note">{PREVIEW_NOTE}</p>}
      </div>
    );
  } else {
    body = (
      <div data-free-text>
        <p>{props.freeText}</p>
        {!props.review && props.hasMoves && (
          <button type="button" class="button primary" onClick={props.onRunReview}>
            Lancer le bilan de la partie
          </button>
        )}
      </div>
    );
  }
  return (
    <div class="verdict-card" style={colours} data-verdict-card>
      {body}
      {props.error && (
        <p class="hint error" role="alert" data-review-error>
          {props.error}
        </p>
      )}
    </div>
  );
}

export function ReviewPanel(props: ReviewPanelProps) {
  const [tab, setTab] = useState<ReviewTab>('Bilan');
  if (!props.hasMoves && !props.practiceText && !props.loading) {
    return (
      <div class="review-empty" data-review-empty>
        <h3>{EMPTY_TITLE}</h3>
        <button type="button" class="button primary" onClick={props.onImport}>
          <FileUp size={16} /> Ouvrir un fichier .pgn
        </button>
        <p class="dim">{EMPTY_TEXT}</p>
        {props.error && (
          <p class="hint error" role="alert" data-review-error>
            {props.error}
          </p>
        )}
      </div>
    );
  }
  const review = props.review;
  return (
    <div class="review-panel" data-review-panel>
      <VerdictCard {...props} />
      <div class="review-nav">
        <button type="button" class="icon-button" title="Début" onClick={props.onStart}>
          <ChevronsLeft size={18} />
        </button>
        <button type="button" class="icon-button" title="Coup précédent (flèche gauche)" onClick={props.onBack}>
          <ChevronLeft size={18} />
        </button>
        <button type="button" class="icon-button" title="Coup suivant (flèche droite)" onClick={props.onForward}>
          <ChevronRight size={18} />
        </button>
        <button type="button" class="icon-button" title="Fin" onClick={props.onEnd}>
          <ChevronsRight size={18} />
        </button>
        <button type="button" class="button" disabled={!review} onClick={props.onNextError} data-next-error>
          <SkipForward size={16} /> Erreur suivante
        </button>
      </div>
      {review && review.plies.length > 0 && <EvalGraph plies={review.plies} currentPly={props.currentPly} onSelectPly={props.onSelectPly} />}
      <div class="review-tabs" role="tablist">
        {TABS.map((name) => (
          <button type="button" role="tab" key={name} class={`review-tab ${tab === name ? 'selected' : ''}`} aria-selected={tab === name} onClick={() => setTab(name)}>
            {name}
          </button>
        ))}
      </div>
      <div class="review-tab-body" data-tab={tab}>
        {tab === 'Bilan' &&
          (review ? (
            <div class="summary-cards">
              <SideSummaryCard side="white" name={review.headers.white} summary={review.whiteSummary} />
              <SideSummaryCard side="black" name={review.headers.black} summary={review.blackSummary} />
            </div>
          ) : (
            <p class="dim">{NO_REVIEW_TEXT}</p>
          ))}
        {tab === 'Coups' && props.movesTab}
        {tab === 'Coach' && props.coachTab}
        {tab === 'Moteur' && props.engineTab}
      </div>
    </div>
  );
}
