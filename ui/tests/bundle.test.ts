// The built page in build/web/ (made by `make ui` before the tests): the document the desktop
// embeds and the server serves, and no trace of the window check's probe.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '../../build/web');

/** The page's script, as the built page names it. */
function productScript(): string {
  const html = readFileSync(`${web}/index.html`, 'utf8');
  return html.match(/src="\/(assets\/app-[\w-]+\.js)"/)![1];
}

describe('page bundle', () => {
  it('one French document with the root element, one script module and one stylesheet', () => {
    const html = readFileSync(`${web}/index.html`, 'utf8');
    expect(html).toContain('<html lang="fr">');
    expect(html).toContain('<title>Pawnforge — Chess Studio & AI Lab</title>');
    expect(html).toContain('<div id="root"></div>');
    expect(html.match(/<script[^>]*>/g)).toEqual([expect.stringMatching(/^<script type="module" crossorigin src="\/assets\/app-[\w-]{8,}\.js">$/)]);
    expect(html.match(/<link rel="stylesheet"[^>]*>/g)).toEqual([
      expect.stringMatching(/^<link rel="stylesheet" crossorigin href="\/assets\/app-[\w-]{8,}\.css">$/),
    ]);
  });

  it('the bundle files are named by their content, with compressed copies for the server', () => {
    const names = readdirSync(`${web}/assets`);
    const scripts = names.filter((name) => /^app-[\w-]{8,}\.js$/.test(name));
    expect(scripts).toHaveLength(1);
    expect(names).toContain(`${scripts[0]}.br`);
    expect(names).toContain(`${scripts[0]}.gz`);
    expect(readdirSync(web)).toContain('pawnforge_core.wasm.br');
    // Nothing left from earlier builds.
    expect(names.every((name) => /^app-[\w-]{8,}\.(js|css)(\.br|\.gz)?$/.test(name))).toBe(true);
  });

  it('the product script carries no probe', () => {
    const script = readFileSync(`${web}/${productScript()}`, 'utf8');
    expect(script).toContain('pawnforge_settings_v1');
    expect(script).not.toContain('pawnforge_probe_report_v1');
    // The probe's start page and its styles stay in the test-only bundle.
    expect(script).not.toContain('data-analysis-state');
    const styles = readFileSync(`${web}/index.html`, 'utf8').match(/href="\/(assets\/app-[\w-]+\.css)"/)![1];
    expect(readFileSync(`${web}/${styles}`, 'utf8')).not.toContain('.engine-line');
  });
});
