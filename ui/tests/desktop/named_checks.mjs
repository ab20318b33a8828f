// How the desktop window checks report: each check by name, a failure printed without stopping the
// others, and the exit status from the count of failures (one script per process).
let failed = 0;

/** Runs one named check: a function, or one answering a promise (then awaited by the caller). */
export function check(name, fn) {
  const pass = () => console.log(`ok: ${name}`);
  const fail = (error) => {
    failed += 1;
    console.log(`FAILED: ${name}: ${error.message}`);
  };
  try {
    const result = fn();
    if (result && typeof result.then === 'function') return result.then(pass, fail);
    pass();
  } catch (error) {
    fail(error);
  }
  return Promise.resolve();
}

/** A failure outside any named check: the run itself stopped. */
export function failRun(error) {
  failed += 1;
  console.log(`FAILED: ${error.message}`);
}

/** Prints the summary line made from the number of failures and ends the process with the verdict. */
export function finish(summary) {
  console.log(summary(failed));
  process.exit(failed === 0 ? 0 : 1);
}
