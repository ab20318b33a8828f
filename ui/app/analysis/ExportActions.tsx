// The analysis board's position and game, copied or downloaded.
import { Check, Copy, Download } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { copyText, downloadText } from '../../bridge/clipboard';

export const COPIED_MS = 2200;
export const COPY_REFUSED = 'Copie bloquée par le navigateur.';

export interface ExportActionsProps {
  fen: string;
  pgn: () => string;
}

export function ExportActions({ fen, pgn }: ExportActionsProps) {
  const [copied, setCopied] = useState<'fen' | 'pgn' | null>(null);
  const [refused, setRefused] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(null), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = async (kind: 'fen' | 'pgn') => {
    const done = await copyText(kind === 'fen' ? fen : pgn());
    setRefused(!done);
    setCopied(done ? kind : null);
  };
  const label = (kind: 'fen' | 'pgn', text: string) =>
    copied === kind ? (
      <>
        <Check size={16} /> Copié !
      </>
    ) : (
      <>
        <Copy size={16} /> {text}
      </>
    );
  return (
    <div class="export-actions">
      <div class="button-row">
        <button type="button" class="button small" onClick={() => void copy('fen')} data-copy="fen">
          {label('fen', 'Copier la FEN')}
        </button>
        <button type="button" class="button small" onClick={() => void copy('pgn')} data-copy="pgn">
          {label('pgn', 'Copier le PGN')}
        </button>
        <button type="button" class="button small" onClick={() => downloadText('pawnforge-analyse.pgn', pgn())}>
          <Download size={16} /> Télécharger le PGN
        </button>
      </div>
      {refused && <p class="hint error">{COPY_REFUSED}</p>}
    </div>
  );
}
