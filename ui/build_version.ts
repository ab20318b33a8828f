// The application version for the page's build: read from the one place the build defines it,
// the `project(pawnforge VERSION …)` line of the top CMakeLists.txt.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export function pawnforgeVersion(): string {
  const cmake = readFileSync(fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)), 'utf8');
  const version = /^project\(pawnforge VERSION (\d+\.\d+\.\d+)/m.exec(cmake)?.[1];
  if (!version) throw new Error('CMakeLists.txt: no "project(pawnforge VERSION x.y.z" line');
  return version;
}
