// The desktop shell's check page (test-only: the window check embeds it in place of the product
// page). Shows that the shell answers and runs every native command on demand ("Tout vérifier").
// When the key pawnforge_selftest_v1 holds a request, it runs the checks at once and stores what
// it observed under pawnforge_selftest_result_v1.

const bridge = window.__PAWNFORGE__;
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const SELFTEST_REQUEST_KEY = 'pawnforge_selftest_v1';
const SELFTEST_RESULT_KEY = 'pawnforge_selftest_result_v1';
const PROBE_KEY = 'pawnforge_start_probe_v1';

const $ = (selector) => document.querySelector(selector);

// Every outcome as plain data: what resolved, or the exact rejection.
async function call(command, args) {
  try {
    return { ok: true, value: await bridge.invoke(command, args) };
  } catch (error) {
    return { ok: false, message: error && error.message, isError: error instanceof Error };
  }
}

function show(command, state, label, detail = '') {
  const card = document.querySelector(`.check[data-command="${command}"]`);
  if (!card) return;
  const status = card.querySelector('.status');
  status.dataset.state = state;
  status.textContent = label;
  card.querySelector('.detail').textContent = detail;
}

function showOutcome(command, outcome, describe) {
  if (outcome.ok) show(command, 'ok', 'OK', describe(outcome.value));
  else show(command, 'error', 'Erreur', outcome.message);
}

async function contentTypes(paths) {
  const types = {};
  for (const path of paths) {
    try {
      const response = await fetch(path);
      types[path] = response.ok ? response.headers.get('content-type') : `HTTP ${response.status}`;
    } catch (error) {
      types[path] = `échec : ${error.message}`;
    }
  }
  return types;
}

// The five commands, as a user would run them from this page.
async function runChecks() {
  const results = {};
  const probe = JSON.stringify({ checkedAt: new Date().toISOString() });

  show('store_write', 'running', 'En cours…');
  results.store_write = await call('store_write', { key: PROBE_KEY, contents: probe });
  showOutcome('store_write', results.store_write, () => `Clé ${PROBE_KEY} enregistrée`);

  show('store_read', 'running', 'En cours…');
  results.store_read = await call('store_read', { key: PROBE_KEY });
  results.store_read_matches = results.store_read.ok && results.store_read.value === probe;
  showOutcome('store_read', results.store_read, (value) =>
    value === probe ? 'Valeur relue à l’identique' : `Valeur inattendue : ${value}`);

  show('engine_analyze', 'running', 'Analyse en cours…');
  results.engine_analyze = await call('engine_analyze', { fen: START_FEN, depth: 10, multipv: 2 });
  showOutcome('engine_analyze', results.engine_analyze, (lines) => lines[lines.length - 1]);

  show('engine_stop', 'running', 'En cours…');
  results.engine_stop = await call('engine_stop', {});
  showOutcome('engine_stop', results.engine_stop, () => 'Moteur arrêté');

  show('export_backup', 'running', 'En cours…');
  const backup = JSON.stringify({ app: 'pawnforge', settings: null, games: [] });
  results.export_backup = await call('export_backup', { contents: backup });
  showOutcome('export_backup', results.export_backup, (path) => `Sauvegarde enregistrée : ${path}`);
  return results;
}

// The chess core's WebAssembly module, once the page bundle embeds it.
async function loadCoreModule() {
  const probe = await fetch('/pawnforge_core.mjs').catch(() => null);
  if (!probe || !probe.ok) return { present: false };
  try {
    const { default: createCore } = await import('/pawnforge_core.mjs');
    const core = await createCore();
    return {
      present: true,
      loaded: Boolean(core),
      contentTypes: await contentTypes(['/pawnforge_core.mjs', '/pawnforge_core.wasm']),
    };
  } catch (error) {
    return { present: true, loaded: false, message: String(error && error.message) };
  }
}

// Refusals the shell and the commands must give, checked only in a self-test run.
async function runRefusals() {
  return {
    store_read_bad_key: await call('store_read', { key: 'Pas-Une-Cle' }),
    engine_analyze_bad_fen: await call('engine_analyze', { fen: 'pas une position', depth: 1, multipv: 1 }),
    engine_analyze_negative_depth: await call('engine_analyze', { fen: START_FEN, depth: -1, multipv: 1 }),
    engine_analyze_fractional_depth: await call('engine_analyze', { fen: START_FEN, depth: 2.5, multipv: 1 }),
    unknown_command: await call('store_readx', { key: PROBE_KEY }),
    // Several calls in flight at once: each promise gets its own answer.
    concurrent: await Promise.all([
      call('engine_analyze', { fen: START_FEN, depth: 6, multipv: 1 }),
      call('store_read', { key: PROBE_KEY }),
      call('engine_analyze', { fen: '8/8/8/4k3/8/8/4P3/4K3 w - - 0 1', depth: 6, multipv: 3 }),
      call('store_read', { key: 'absente' }),
      call('store_write', { key: 'a.b', contents: '' }),
    ]),
    wrong_case_command: await call('STORE_READ', { key: PROBE_KEY }),
  };
}

// The page's questions, answered in turn by the window check (OK, Annuler, OK, OK).
function askQuestions() {
  const answers = {};
  answers.alert = window.alert('Sauvegarde enregistrée.') ?? null;
  answers.abandon = window.confirm('Abandonner la partie ?');
  answers.delete = window.confirm('Supprimer cette partie ?');
  answers.name = window.prompt('Ton pseudo ?', 'Zoé');
  return answers;
}

async function selfTest() {
  const report = {
    marker: typeof bridge.invoke,
    href: location.href,
    secureContext: window.isSecureContext,
    lang: document.documentElement.lang,
    hasRoot: Boolean(document.getElementById('root')),
    bodyBackground: getComputedStyle(document.body).backgroundColor,
    webAssembly: typeof WebAssembly,
    contentTypes: await contentTypes(['/', '/assets/start.js', '/assets/start.css', '/icons/128x128.png']),
    missingAsset: (await contentTypes(['/assets/absent.js']))['/assets/absent.js'],
    core: await loadCoreModule(),
    commands: await runChecks(),
    refusals: await runRefusals(),
    dialogs: askQuestions(),
  };
  const written = await call('store_write', { key: SELFTEST_RESULT_KEY, contents: JSON.stringify(report) });
  if (!written.ok) console.error(`Écriture impossible : ${SELFTEST_RESULT_KEY}`);
}

async function start() {
  const button = $('#check-all');
  if (!bridge) {
    $('#headline').textContent = 'Ouvre Pawnforge depuis l’application de bureau';
    return;
  }
  const request = await call('store_read', { key: SELFTEST_REQUEST_KEY });
  $('#headline').textContent = request.ok ? 'Pawnforge est prêt' : 'Le stockage ne répond pas';
  button.disabled = false;
  button.addEventListener('click', async () => {
    button.disabled = true;
    await runChecks();
    button.disabled = false;
  });
  if (request.ok && request.value) {
    $('#headline').textContent = 'Vérification automatique…';
    await selfTest();
    $('#headline').textContent = 'Pawnforge est prêt';
  }
}

start();
