// Build settings injected by Vite.
declare const __PAWNFORGE_SERVER_URL__: string;
