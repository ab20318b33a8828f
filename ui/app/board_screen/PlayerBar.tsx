// One side's bar above or below the board: avatar, name, badge, captured pieces with the
// material lead, the clock, and an amber outline while this side is to move.
import type { ComponentChildren } from 'preact';
import type { Color } from '../../core/types';
import { RobotIcon } from './icons';
import { MatchClock, type MatchClockProps } from './MatchClock';
import type { SideMaterial } from './material';

export const KNIGHT_GLYPH = '\u265E\uFE0E';
export const AVATAR_AMBER = '#f59e0b';
export const AVATAR_SLATE = '#64748b';

export type PlayerAvatar = { kind: 'robot' } | { kind: 'knight'; color: string } | { kind: 'custom'; node: ComponentChildren };

export interface PlayerBarProps {
  side: Color;
  name: string;
  badge?: string | null;
  avatar: PlayerAvatar;
  /** Opens this player's public profile card; the avatar is a button only when given. */
  onOpenProfile?: (() => void) | null;
  speech?: string | null;
  clock?: MatchClockProps | null;
  /** This side is to move in a game that is not finished. */
  toMove: boolean;
  material: SideMaterial;
  /** Width in pixels (board + 42), never wider than the container. */
  width: number;
}

function Avatar({ avatar }: { avatar: PlayerAvatar }) {
  if (avatar.kind === 'robot') {
    return (
      <span class="player-avatar robot">
        <RobotIcon />
      </span>
    );
  }
  if (avatar.kind === 'custom') return <span class="player-avatar">{avatar.node}</span>;
  return (
    <span class="player-avatar knight" style={{ background: avatar.color }}>
      {KNIGHT_GLYPH}
    </span>
  );
}

export function PlayerBar(props: PlayerBarProps) {
  const { side, name, badge, avatar, onOpenProfile, speech, clock, toMove, material, width } = props;
  return (
    <div class="player-bar-slot" style={{ width: `${width}px` }} data-player-bar={side}>
      {speech && <p class="player-speech">« {speech} »</p>}
      <div class={`player-bar ${toMove ? 'to-move' : ''}`} data-to-move={toMove ? 'yes' : 'no'}>
        {onOpenProfile ? (
          <button type="button" class="player-avatar-button" title={`Voir le profil de ${name}`} onClick={onOpenProfile}>
            <Avatar avatar={avatar} />
          </button>
        ) : (
          <Avatar avatar={avatar} />
        )}
        <div class="player-identity">
          <div class="player-name-row">
            <span class={`side-disc ${side}`} aria-hidden="true" />
            <span class="player-name">{name}</span>
            {badge && <span class="player-badge">{badge}</span>}
          </div>
          <div class="player-material" data-captured={material.captured.join('')}>
            {material.captured.map((glyph, index) => (
              <span class="captured-piece" key={index}>
                {glyph}
              </span>
            ))}
            {material.lead > 0 && <span class="material-lead">+{material.lead}</span>}
          </div>
        </div>
        {clock && <MatchClock {...clock} />}
      </div>
    </div>
  );
}
