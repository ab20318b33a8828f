// A still picture of a position (the start page has no interactive board yet).
const GLYPHS: Record<string, string> = { k: '♚', q: '♛', r: '♜', b: '♝', n: '♞', p: '♟' };

function squaresOf(fen: string): Array<string | null> {
  const squares: Array<string | null> = [];
  for (const row of fen.split(' ')[0].split('/')) {
    for (const c of row) {
      if (/[1-8]/.test(c)) for (let i = 0; i < Number(c); i++) squares.push(null);
      else squares.push(c);
    }
  }
  return squares.length === 64 ? squares : Array(64).fill(null);
}

export function MiniBoard({ fen }: { fen: string }) {
  const files = 'abcdefgh';
  return (
    <div class="mini-board" aria-label="Position de départ">
      {squaresOf(fen).map((piece, index) => {
        const rank = 8 - Math.floor(index / 8);
        const file = index % 8;
        const light = (rank + file) % 2 === 0;  // a1 is dark
        return (
          <div key={index} class={`square ${light ? 'light' : 'dark'}`}>
            {piece && <span class={`piece ${piece === piece.toUpperCase() ? 'white' : 'black'}`}>{GLYPHS[piece.toLowerCase()]}</span>}
            {file === 0 && <span class="coord rank">{rank}</span>}
            {rank === 1 && <span class="coord file">{files[file]}</span>}
          </div>
        );
      })}
    </div>
  );
}
