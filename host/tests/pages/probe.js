/* global setTimeout */
// Shared by the probe pages: results go to the harness as lines on the probe's standard output.
export const host = window.velmoraHost;

export const report = (line) => host.invoke('test_report', { line });

export const quit = () => host.invoke('test_quit', {});

export const reason = (e) => (e instanceof Error ? e.message : String(e));

// Runs one named check: it answers true, or a text saying what was wrong.
export async function check(name, body) {
  let outcome;
  try {
    outcome = await body();
  } catch (e) {
    outcome = `threw ${reason(e)}`;
  }
  await report(outcome === true ? `PASS ${name}` : `FAIL ${name}: ${outcome}`);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Loads a frame and resolves once it has loaded (or after `ms`).
export function frame(src, ms = 5000) {
  return new Promise((resolve) => {
    const f = document.createElement('iframe');
    const done = () => resolve(f);
    f.addEventListener('load', done, { once: true });
    setTimeout(done, ms);
    f.src = src;
    document.body.append(f);
  });
}

// Resolves with the rejection of a promise, or with "resolved: value" when it did not reject.
export const rejection = (promise) =>
  promise.then(
    (v) => `resolved: ${v}`,
    (e) => e,
  );
