// The promotion chooser: a dimmed layer over the board with one card of four pieces; a click on
// the layer outside the card dismisses it.
import type { Color } from '../../core/types';
import { PROMOTION_CHOICES, promotionGlyph, type PromotionPiece } from './promotion';

export interface PromotionChooserProps {
  color: Color;
  onChoose: (piece: PromotionPiece) => void;
  onDismiss: () => void;
}

export function PromotionChooser({ color, onChoose, onDismiss }: PromotionChooserProps) {
  return (
    <div
      class="promotion-layer"
      data-promotion-chooser
      onMouseDown={(event) => event.stopPropagation()}
      onClick={(event) => {
        if (event.target === event.currentTarget) onDismiss();
      }}
    >
      <div class="promotion-card" role="dialog" aria-label="Choisir la pièce de promotion">
        <p class="promotion-title">Choisir la pièce de promotion</p>
        <div class="promotion-choices">
          {PROMOTION_CHOICES.map((choice) => (
            <button type="button" class="promotion-choice" data-promotion={choice.id} key={choice.id} onClick={() => onChoose(choice.id)}>
              <span class={`promotion-glyph ${color}`}>{promotionGlyph(choice, color)}</span>
              <span class="promotion-label">{choice.label}</span>
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
