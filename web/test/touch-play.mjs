// Session scripts played on a phone-sized page where the player's finger is the browser's: every tap
// and drag of a script is a real touch on the canvas (puppeteer's touchscreen), and the rest of its
// lines (waits, clock moves, expectations) run in the page's scripted play, whose waits step the game
// on the script's clock. So a whole island is played by touch in seconds, and a fault names its line.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { call, playLines } from "./hook.mjs";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// A new game played by touch through island 0, on to island 1, then island 0 looked back at (by a drag
// and by the arrows) to feed its hungry zebras there.
export const lookBackScripts = ["onboarding.script", "island0.script", "look-back.script"];

async function pointOf(page, target) {
  const answer = await call(page, "locate", target);
  if (!answer.ok) throw new Error(`${target}: ${answer.why}`);
  return answer.value;
}

// A finger down, a frame, the finger up, a frame: the game sees the press and the lift apart, as it
// does a tap of scripted play.
async function touchTap(page, target) {
  const { x, y } = await pointOf(page, target);
  const finger = await page.touchscreen.touchStart(x, y);
  await playLines(page, "frames 1");
  await finger.end();
  await playLines(page, "frames 1");
}

// The finger moved by (dx, dy) CSS pixels over a few frames, as a drag of scripted play moves it in
// window pixels.
async function touchDrag(page, target, dx, dy, scale) {
  const { x, y } = await pointOf(page, target);
  const finger = await page.touchscreen.touchStart(x, y);
  await playLines(page, "frames 1");
  const steps = 6;
  for (let i = 1; i <= steps; i++) {
    await finger.move(x + ((dx / scale) * i) / steps, y - ((dy / scale) * i) / steps);
    await playLines(page, "frames 1");
  }
  await finger.end();
  await playLines(page, "frames 1");
}

async function runLine(page, line, scale) {
  const when = /^when (.+?): (.+)$/.exec(line);
  if (when) {
    const words = when[1].split(/\s+/);
    const wanted = words.pop();
    const answer = await call(page, "query", ...words);
    if (!answer.ok) throw new Error(answer.why);
    if (answer.value === wanted) await runLine(page, when[2], scale);
    return;
  }
  const tap = /^tap (\S+)$/.exec(line);
  if (tap) return touchTap(page, tap[1]);
  const drag = /^drag (\S+) (-?[\d.]+) (-?[\d.]+)$/.exec(line);
  if (drag) return touchDrag(page, drag[1], Number(drag[2]), Number(drag[3]), scale);
  return playLines(page, line);
}

// Plays the lines of a script named `name` on `page` (opened with ?scripted at its device scale
// `scale`); throws naming the script and line that failed.
export async function playLinesByTouch(page, name, text, scale) {
  const lines = text.split("\n");
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].replace(/#.*$/, "").trim();
    if (!line) continue;
    try {
      await runLine(page, line, scale);
    } catch (error) {
      throw new Error(`${name}:${i + 1} "${line}": ${error.message}`);
    }
  }
}

// Plays the session scripts of tests/e2e named in `scripts`, one after the other.
export async function playByTouch(page, scripts, scale) {
  for (const name of scripts) {
    await playLinesByTouch(page, name, fs.readFileSync(path.join(repository, "tests/e2e", name), "utf8"), scale);
  }
}
