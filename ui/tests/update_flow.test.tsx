// @vitest-environment jsdom
// The update flow against a stand-in shell: the calls in order, the banner's percentages and
// texts, a failed installation that can be retried, and silence when there is nothing to offer.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { removeShell } from './support/fake_shell';

type Frame = { index: number; message: unknown } | { index: number; end: true };
interface Call {
  command: string;
  args: Record<string, unknown>;
}

/** A shell whose updater answers from a script; download events go down the page's channel. */
function installUpdaterShell(options: {
  offer?: unknown;
  checkFails?: boolean;
  events?: unknown[];
  installErrors?: string[];
}) {
  const calls: Call[] = [];
  const installErrors = [...(options.installErrors ?? [])];
  let nextBytes = 100;
  const deliver = (id: number, frame: Frame) =>
    (window as unknown as { __PAWNFORGE_CHANNELS__: { deliver(id: number, f: Frame): void } }).__PAWNFORGE_CHANNELS__.deliver(id, frame);
  const invoke = async (command: string, args: Record<string, unknown> = {}) => {
    calls.push({ command, args });
    switch (command) {
      case 'plugin:updater|check':
        if (options.checkFails) throw new Error('Délai dépassé');
        return options.offer ?? null;
      case 'plugin:updater|download': {
        // The channel travels as its JSON form, like through the real shell.
        const id = Number(String(JSON.parse(JSON.stringify(args.onEvent))).split(':')[1]);
        const events = options.events ?? [];
        // Sent out of order on purpose: the channel puts them back in order.
        const frames: Frame[] = events.map((message, index) => ({ index, message }));
        frames.push({ index: events.length, end: true });
        for (const frame of frames.reverse()) deliver(id, frame);
        return nextBytes++;
      }
      case 'plugin:updater|install': {
        const error = installErrors.shift();
        if (error) throw new Error(error);
        return null;
      }
      case 'plugin:process|restart':
        return new Promise(() => {}); // the process is replaced; the call never answers
      default:
        return null;
    }
  };
  (window as unknown as { __PAWNFORGE__: unknown }).__PAWNFORGE__ = { invoke };
  return calls;
}

const offer = {
  rid: 7, available: true, currentVersion: '0.5.1', version: '0.6.0', date: '2026-12-01T10:00:00Z',
  body: 'Nouveau bot\nCorrections', rawJson: {},
};
const started = (contentLength?: number) => ({ event: 'Started', data: contentLength === undefined ? {} : { contentLength } });
const progress = (chunkLength: number) => ({ event: 'Progress', data: { chunkLength } });
const finished = { event: 'Finished' };

async function settle() {
  for (let i = 0; i < 10; i += 1) await act(async () => await Promise.resolve());
}

async function mountBanner(): Promise<HTMLElement> {
  const { UpdateBanner } = await import('../app/UpdateBanner');
  const root = document.createElement('div');
  document.body.append(root);
  await act(async () => render(<UpdateBanner />, root));
  await settle();
  return root;
}

afterEach(() => {
  removeShell();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
  vi.resetModules();
});

describe('checkForUpdate', () => {
  it('never calls the updater in the web mirror', async () => {
    const { checkForUpdate } = await import('../bridge/updater');
    const calls = installUpdaterShell({ offer }); // after the runtime was detected as the web mirror
    expect(await checkForUpdate()).toBeNull();
    expect(calls).toEqual([]);
  });

  it('asks with the 30 s limit and answers null on failure, logging it for developers', async () => {
    const calls = installUpdaterShell({ checkFails: true });
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { checkForUpdate } = await import('../bridge/updater');
    expect(await checkForUpdate()).toBeNull();
    expect(calls).toEqual([{ command: 'plugin:updater|check', args: { timeout: 30000 } }]);
    expect(log.mock.calls[0][0]).toBe('Vérification des mises à jour impossible');
  });

  it('refuses to install before a download', async () => {
    installUpdaterShell({ offer });
    const { checkForUpdate } = await import('../bridge/updater');
    const found = await checkForUpdate();
    await expect(found!.install()).rejects.toThrow('Update.install called before Update.download');
  });
});

describe('UpdateBanner', () => {
  it('shows nothing when there is no newer version or the feed cannot be reached', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    for (const options of [{}, { checkFails: true }]) {
      installUpdaterShell(options);
      const root = await mountBanner();
      expect(root.innerHTML).toBe('');
      vi.resetModules();
    }
  });

  it('offers the version with its notes, shows the percentage, stops the engine, installs and restarts', async () => {
    const calls = installUpdaterShell({ offer, events: [started(1000), progress(400), progress(700), finished] });
    const root = await mountBanner();
    expect(root.querySelector('.update-title')?.textContent).toBe('Mise à jour 0.6.0 disponible');
    expect(root.querySelector('.update-notes')?.textContent).toBe('Nouveau bot\nCorrections');
    const button = root.querySelector('button')!;
    expect(button.textContent?.trim()).toBe('Installer et redémarrer');

    await act(async () => button.click());
    await settle();
    expect(button.disabled).toBe(true);
    expect(button.textContent?.trim()).toBe('100 %');
    expect(calls.map((c) => c.command)).toEqual([
      'plugin:updater|check', 'plugin:updater|download', 'engine_stop', 'plugin:updater|install', 'plugin:process|restart',
    ]);
    expect(calls[3].args).toEqual({ updateRid: 7, bytesRid: 100 });
  });

  it('reports the percentage of each event, capped at 100', async () => {
    installUpdaterShell({ offer, events: [started(1000), progress(400), progress(700), finished] });
    const { UpdateOffer, installUpdate } = await import('../bridge/updater');
    const percents: Array<number | null> = [];
    void installUpdate(new UpdateOffer(offer), (p) => percents.push(p));
    await settle();
    expect(percents).toEqual([0, 40, 100, 100]); // more than announced still shows 100 %
  });

  it('shows "Téléchargement..." throughout when the server gives no length', async () => {
    installUpdaterShell({ offer, events: [started(), progress(400), finished] });
    const root = await mountBanner();
    const button = root.querySelector('button')!;
    await act(async () => button.click());
    await settle();
    expect(button.textContent?.trim()).toBe('Téléchargement...');
  });

  it('shows a failed installation and downloads again on the next press', async () => {
    const calls = installUpdaterShell({ offer, events: [started(10), progress(10), finished], installErrors: ['Signature du paquet invalide'] });
    const root = await mountBanner();
    const button = root.querySelector('button')!;
    await act(async () => button.click());
    await settle();
    expect(root.querySelector('.update-error')?.textContent).toBe('Mise à jour impossible : Signature du paquet invalide');
    expect(button.disabled).toBe(false);
    expect(button.textContent?.trim()).toBe('Installer et redémarrer');

    await act(async () => button.click());
    await settle();
    expect(root.querySelector('.update-error')).toBeNull();
    const commands = calls.map((c) => c.command);
    expect(commands.filter((c) => c === 'plugin:updater|download')).toHaveLength(2);
    // The first download's bytes are released once the second one is there.
    expect(calls.find((c) => c.command === 'plugin:resources|close')?.args).toEqual({ rid: 100 });
    expect(calls.at(-2)).toEqual({ command: 'plugin:updater|install', args: { updateRid: 7, bytesRid: 101 } });
    expect(commands.at(-1)).toBe('plugin:process|restart');
  });
});
