// A Chess.com player's picture; the application's knight when there is none or it cannot be loaded
// (offline, say), never a broken image.
import { useState } from 'preact/hooks';
import { KnightGlyph } from './AvatarBadge';

export function ChessComPicture({ src, class: className, glyphSize }: { src: unknown; class: string; glyphSize: number }) {
  const [broken, setBroken] = useState<string | null>(null);
  if (typeof src !== 'string' || src === '' || broken === src) {
    return (
      <span class={`${className} default`} data-default-avatar>
        <KnightGlyph size={glyphSize} />
      </span>
    );
  }
  return <img class={className} src={src} alt="" onError={() => setBroken(src)} />;
}
