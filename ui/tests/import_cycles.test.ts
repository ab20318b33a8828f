// The page's modules import one another without cycles: a module in a cycle may run before the
// ones it reads are initialised, and the folders stop meaning layers. Type-only imports vanish
// from the bundle and are not counted.
import { readdirSync, readFileSync, existsSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const pageRoot = resolve(__dirname, '..');

function pageModules(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === 'tests' ? [] : pageModules(path);
    return /\.tsx?$/.test(name) && !name.endsWith('.d.ts') ? [path] : [];
  });
}

/** The page modules a module imports at run time (relative imports that are not type-only). */
function runtimeImports(file: string): string[] {
  const source = readFileSync(file, 'utf8');
  const found: string[] = [];
  const statement = /^\s*(?:import|export)\s+(type\s+)?([^;]*?)\s+from\s+['"](\.[^'"]+)['"]/gm;
  for (const [, typeOnly, names, specifier] of source.matchAll(statement)) {
    if (typeOnly) continue;
    const braces = /^\{([^}]*)\}$/.exec(names.trim());
    if (braces && braces[1].split(',').every((n) => n.trim() === '' || n.trim().startsWith('type '))) continue;
    const base = resolve(dirname(file), specifier);
    const target = [`${base}.ts`, `${base}.tsx`, join(base, 'index.ts')].find(existsSync);
    if (target) found.push(target);
  }
  for (const [, specifier] of source.matchAll(/^\s*import\s+['"](\.[^'"]+\.tsx?)['"]/gm)) found.push(resolve(dirname(file), specifier));
  return found;
}

function cycles(graph: Map<string, string[]>): string[][] {
  const state = new Map<string, 'open' | 'done'>();
  const stack: string[] = [];
  const found: string[][] = [];
  const visit = (node: string) => {
    state.set(node, 'open');
    stack.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') found.push([...stack.slice(stack.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    stack.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

describe('page modules', () => {
  it('import one another without cycles', () => {
    const graph = new Map(pageModules(pageRoot).map((file) => [file, runtimeImports(file)]));
    expect(graph.size).toBeGreaterThan(50);
    const named = cycles(graph).map((cycle) => cycle.map((file) => relative(pageRoot, file)).join(' → '));
    expect(named).toEqual([]);
  });

  it('the reader of imports finds a cycle and skips type-only imports', () => {
    const graph = new Map([['a', ['b']], ['b', ['c']], ['c', ['a']], ['d', ['a']]]);
    expect(cycles(graph)).toEqual([['a', 'b', 'c', 'a']]);
    const shell = resolve(pageRoot, 'app/board_screen/BoardScreen.tsx');
    expect(runtimeImports(shell).map((f) => relative(pageRoot, f))).toContain('app/board_screen/board_shell.ts');
    expect(runtimeImports(shell).map((f) => relative(pageRoot, f))).not.toContain('core/types.ts');
  });
});
