// The page's test hook (window.zooIsles) as the browser tests reach it.

// The hook's answer, or the message of the Error it threw, so that a throw is a value to check.
export function call(page, name, ...args) {
  return page.evaluate(
    async (name, args) => {
      try {
        return { ok: true, value: await window.zooIsles[name](...args) };
      } catch (error) {
        return { ok: false, why: error instanceof Error ? error.message : `a throw of ${String(error)}, not an Error` };
      }
    },
    name,
    args,
  );
}

// Runs lines of scripted play on a page opened with ?scripted; throws with the page's message when
// a line fails.
export async function playLines(page, lines) {
  const failed = await page.evaluate((lines) => window.zooIsles.play(lines).then(() => "", (error) => error.message), lines);
  if (failed) throw new Error(failed);
}
