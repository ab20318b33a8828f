// The player's avatar: a rounded tile in the avatar colour with the glyph at half its size.
import { Cat, Crown, Flame, Ghost, Rocket, Shield, Star, Swords, Zap, type LucideIcon } from 'lucide-preact';
import { avatarColor } from './profile';

/** The application's knight (logo and default avatar), in the current text colour. */
export function KnightGlyph({ size }: { size: number | string }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true">
      <path fill="currentColor" d="M6 21h13v-2.2c0-6.3-1.3-12.4-7.6-13.3L10.6 3 9 5.4C6.6 6.6 5 9.6 4.2 12.6l1.9 2.1 3-1.5 1.8.2c-.6 2.2-3.5 3-4.5 5.4z" />
    </svg>
  );
}

const GLYPHS: Record<string, LucideIcon> = {
  crown: Crown,
  shield: Shield,
  swords: Swords,
  flame: Flame,
  zap: Zap,
  rocket: Rocket,
  star: Star,
  ghost: Ghost,
  cat: Cat,
};

export function AvatarGlyph({ avatar, size }: { avatar: string; size: number }) {
  const Glyph = GLYPHS[avatar];
  return Glyph ? <Glyph size={size} strokeWidth={2.2} /> : <KnightGlyph size={size} />;
}

/** `sizeRem`: 2.25 by default, 2 in the header, 4 on the profile page and card. */
export function AvatarBadge({ avatar, color, sizeRem = 2.25 }: { avatar: string; color: string; sizeRem?: number }) {
  const colors = avatarColor(color);
  const px = sizeRem * 16;
  return (
    <span
      class="avatar-badge"
      data-avatar={GLYPHS[avatar] ? avatar : 'knight'}
      style={{ width: `${sizeRem}rem`, height: `${sizeRem}rem`, background: colors.background, color: colors.glyph }}
    >
      <AvatarGlyph avatar={avatar} size={Math.round(px / 2)} />
    </span>
  );
}
