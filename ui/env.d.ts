// Build settings injected by Vite.
declare const __PAWNFORGE_SERVER_URL__: string;
/** The application version, from the build's one definition (the top CMakeLists.txt). */
declare const __PAWNFORGE_VERSION__: string;
