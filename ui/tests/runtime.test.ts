// @vitest-environment jsdom
// Server addresses, command invocation, event channels and resource handles.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeShell, installShell, removeShell } from './support/fake_shell';
import { DESKTOP_SERVER_URL, EventChannel, ResourceHandle, defaultServerUrl, defaultServerUrlFor, roomSocketUrl } from '../bridge/runtime';

afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

describe('server addresses', () => {
  it('defaultServerUrl follows the page address and the runtime', () => {
    const cases: Array<[string, boolean, string]> = [
      ['pawnforge://localhost/index.html', true, DESKTOP_SERVER_URL],
      ['https://chess.example.org/app?room=abc', false, 'https://chess.example.org:4100'],
      ['http://chess.example.org:8080/', false, 'http://chess.example.org:4100'],
      ['https://chess.example.org/', true, 'https://chess.example.org:4100'],
      ['http://localhost:5173/', false, 'http://127.0.0.1:4100'],
      ['http://127.0.0.1:4100/', false, 'http://127.0.0.1:4100'],
      ['http://[::1]:4100/', false, 'http://[::1]:4100'],
      ['file:///home/user/index.html', false, 'http://127.0.0.1:4100'],
      ['', true, DESKTOP_SERVER_URL],
    ];
    for (const [href, desktop, expected] of cases) expect(defaultServerUrlFor(href, desktop), href).toBe(expected);
  });

  it('a page served by a Pawnforge server talks to its own origin, except on the desktop', () => {
    const cases: Array<[string, boolean, string]> = [
      ['http://127.0.0.1:4200/', false, 'http://127.0.0.1:4200'],
      ['http://localhost:8080/?room=PF-1234', false, 'http://localhost:8080'],
      ['https://chess.example.org/pawnforge/', false, 'https://chess.example.org'],
      ['http://[::1]:9000/', false, 'http://[::1]:9000'],
      ['pawnforge://localhost/index.html', true, DESKTOP_SERVER_URL],
      ['https://chess.example.org/', true, 'https://chess.example.org:4100'],
      ['file:///home/user/index.html', false, 'http://127.0.0.1:4100'],
    ];
    for (const [href, desktop, expected] of cases) expect(defaultServerUrlFor(href, desktop, true), href).toBe(expected);
  });

  it('defaultServerUrl reads the server\'s mark from the page', () => {
    expect(location.hostname).toBe('localhost');
    expect(defaultServerUrl()).toBe('http://127.0.0.1:4100');
    const meta = document.createElement('meta');
    meta.name = 'pawnforge-server';
    meta.content = 'same-origin';
    document.head.append(meta);
    try {
      expect(defaultServerUrl()).toBe(location.origin);
    } finally {
      meta.remove();
    }
  });

  it('roomSocketUrl turns a server address into its room service address', () => {
    const cases: Array<[string, string]> = [
      ['https://play.example.org/', 'wss://play.example.org/ws'],
      ['https://play.example.org', 'wss://play.example.org/ws'],
      ['http://127.0.0.1:4100', 'ws://127.0.0.1:4100/ws'],
      ['HTTPS://Play.example.org', 'wss://Play.example.org/ws'],
      ['Http://127.0.0.1:4100/', 'ws://127.0.0.1:4100/ws'],
      ['play.example.org:4100', 'play.example.org:4100/ws'],
      ['play.example.org/?next=http://x', 'play.example.org/?next=http://x/ws'],
    ];
    for (const [server, expected] of cases) expect(roomSocketUrl(server), server).toBe(expected);
  });
});

describe('native commands', () => {
  it('pass through to the shell unchanged, and reject with the exact error text', async () => {
    const shell = new FakeShell();
    installShell(shell);
    vi.resetModules();
    const runtime = await import('../bridge/runtime');
    expect(runtime.isDesktop).toBe(true);
    shell.files.set('pawnforge_settings_v1', '{}');
    await expect(runtime.nativeStoreRead('pawnforge_settings_v1')).resolves.toBe('{}');
    await expect(runtime.nativeStoreWrite('pawnforge_client_v1', '"x"')).resolves.toBeNull();
    expect(shell.calls.at(-1)).toEqual({ command: 'store_write', args: { key: 'pawnforge_client_v1', contents: '"x"' } });
    await expect(runtime.invokeCommand('engine_stop')).rejects.toThrow('command engine_stop not found');
    expect(shell.calls.at(-1)).toEqual({ command: 'engine_stop', args: {} });
    await expect(new ResourceHandle(7).close()).rejects.toThrow();
    expect(shell.calls.at(-1)).toEqual({ command: 'plugin:resources|close', args: { rid: 7 } });
  });

  it('outside the desktop, an invocation fails at once', async () => {
    vi.resetModules();
    const runtime = await import('../bridge/runtime');
    expect(runtime.isDesktop).toBe(false);
    await expect(runtime.invokeCommand('store_read', { key: 'k' })).rejects.toThrow(/store_read/);
  });
});

describe('EventChannel', () => {
  it('delivers each message once, in the order sent, whatever the arrival order', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    const channel = new EventChannel<string>((message) => {
      seen.push(message);
      if (message === 'b') throw new Error('callback failure');
    });
    channel.receive({ index: 2, message: 'c' });
    channel.receive({ index: 3, end: true });
    channel.receive({ index: 0, message: 'a' });
    expect(seen).toEqual(['a']);
    expect(channel.isClosed).toBe(false);
    channel.receive({ index: 0, message: 'a' });
    channel.receive({ index: 1, message: 'b' });
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(channel.isClosed).toBe(true);
    channel.receive({ index: 4, message: 'late' });
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);
  });
});
