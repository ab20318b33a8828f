// The built page in build/web/ (made by `make ui` before the tests): the document the desktop
// embeds and the server serves, and no trace of the window check's probe.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '../../build/web');

describe('page bundle', () => {
  it('one French document with the root element, one script module and one stylesheet', () => {
    const html = readFileSync(`${web}/index.html`, 'utf8');
    expect(html).toContain('<html lang="fr">');
    expect(html).toContain('<title>Pawnforge — Chess Studio & AI Lab</title>');
    expect(html).toContain('<div id="root"></div>');
    expect(html.match(/<script[^>]*>/g)).toEqual(['<script type="module" crossorigin src="/assets/app.js">']);
    expect(html.match(/<link rel="stylesheet"[^>]*>/g)).toEqual(['<link rel="stylesheet" crossorigin href="/assets/app.css">']);
  });

  it('the product script carries no probe', () => {
    const script = readFileSync(`${web}/assets/app.js`, 'utf8');
    expect(script).toContain('pawnforge_settings_v1');
    expect(script).not.toContain('pawnforge_probe_report_v1');
    // The probe's start page and its styles stay in the test-only bundle.
    expect(script).not.toContain('data-analysis-state');
    expect(readFileSync(`${web}/assets/app.css`, 'utf8')).not.toContain('.engine-line');
  });
});
