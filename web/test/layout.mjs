// The layout report (zoo-isles --measure-layout, the page's layoutStart/layoutReport) played over the
// session scripts at one size, on the desktop program or in the page, and the reports of a size
// merged into its one line: the smallest values either front end saw, every offender of both.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { playLines } from "./hook.mjs";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// The intro, a box opened and claimed, the feeding lesson, the completed enclosures' popups and the
// island completed, then play on island 1: one session.
export const sessionScripts = ["onboarding.script", "island0.script"];

// Phones upright and on their side, tablets both ways, desktop windows.
export const tableSizes = [
  "360x640@1", "390x844@3", "412x915@2.625", "430x932@3", "844x390@3",
  "768x1024@2", "1024x768@2", "1280x720@1", "1920x1080@1",
].map(parseSize);

export function parseSize(text) {
  const match = /^(\d+)x(\d+)(?:@(\d+(?:\.\d+)?))?$/.exec(text);
  if (!match) throw new Error(`"${text}" is not a size like 390x844@3`);
  return { width: Number(match[1]), height: Number(match[2]), scale: Number(match[3] ?? 1), name: text };
}

function sessionText() {
  return sessionScripts.map((name) => fs.readFileSync(path.join(repository, "tests/e2e", name), "utf8")).join("\n");
}

const summaryPattern =
  /^(\d+)x(\d+)@([\d.]+): text (\d+|-) px, caption (\d+|-) px, target (\d+|-)(?:×(\d+))? px, overlaps (\d+), off screen (\d+)$/;

// A report's text as values: the summary's numbers (null for "-"), the rules missed and the offenders.
export function parseReport(text, where) {
  const lines = text.split("\n").filter((line) => line.trim() !== "");
  const match = summaryPattern.exec(lines[0] ?? "");
  if (!match) throw new Error(`${where}: no layout report in "${lines[0] ?? ""}"`);
  const number = (value) => (value === undefined || value === "-" ? null : Number(value));
  const details = lines.slice(1).map((line) => line.trim());
  return {
    text: number(match[4]),
    caption: number(match[5]),
    target: match[6] === "-" ? null : { width: number(match[6]), height: number(match[7]) },
    misses: details.filter((line) => line.startsWith("misses: ")).map((line) => line.slice(8)),
    offenders: details.filter((line) => !line.startsWith("misses: ")).map((line) => `${line} (${where})`),
    overlaps: new Set(details.filter((line) => line.startsWith("overlap: "))),
    offScreen: new Set(details.filter((line) => line.startsWith("off screen: "))),
  };
}

export function measureOnDesktop(program, size) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zoo-layout-"));
  try {
    const script = path.join(folder, "session.script");
    fs.writeFileSync(script, sessionText());
    let output;
    try {
      output = execFileSync(program, ["--headless", "--data-dir", path.join(folder, "data"), "--window",
        `${size.width}x${size.height}`, "--script", script, "--measure-layout"],
      { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], timeout: 600_000 });
    } catch (error) {
      throw new Error(`the desktop program failed at ${size.width}x${size.height}: ${error.stderr?.trim() || error.message}`);
    }
    const report = output.slice(output.search(/^\d+x\d+@/m));
    return parseReport(report, "desktop");
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A page of its own (a fresh browser context, so a new game) at W x H CSS pixels and the device
// scale, in scripted play, a few lines at a time so that the page keeps answering.
export async function measureInPage(browser, url, size) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.scale, hasTouch: true });
    await page.goto(`${url}?scripted`, { waitUntil: "load" });
    await page.waitForFunction(() => window.zooIsles && window.Module?.calledRun, { timeout: 30_000 });
    await page.evaluate(() => window.zooIsles.layoutStart());
    const lines = sessionText().split("\n");
    for (let start = 0; start < lines.length; start += 40) {
      const chunk = lines.slice(start, start + 40).join("\n");
      await playLines(page, chunk).catch((error) => {
        throw new Error(`scripted play at ${size.name} failed near line ${start + 1}: ${error.message}`);
      });
    }
    if (errors.length) throw new Error(`the page at ${size.name} reported ${errors.join("; ")}`);
    return parseReport(await page.evaluate(() => window.zooIsles.layoutReport()), "page");
  } finally {
    await context.close();
  }
}

// One line for a size: the smallest of every front end's values; true in `failed` when a rule missed.
export function mergeReports(size, reports) {
  const smallest = (values) => {
    const seen = values.filter((value) => value !== null);
    return seen.length ? Math.min(...seen) : null;
  };
  const shown = (value) => (value === null ? "-" : String(value));
  const text = smallest(reports.map((r) => r.text));
  const caption = smallest(reports.map((r) => r.caption));
  const width = smallest(reports.map((r) => r.target?.width ?? null));
  const height = smallest(reports.map((r) => r.target?.height ?? null));
  const overlaps = new Set(reports.flatMap((r) => [...r.overlaps])).size;
  const offScreen = new Set(reports.flatMap((r) => [...r.offScreen])).size;
  const target = width === null ? "-" : `${width}×${height}`;
  // The rules of LayoutReport, held against the merged values.
  const misses = [
    ...(text !== null && text < 14 ? [`body text ${text} px is under 14 px`] : []),
    ...(caption !== null && caption < 12 ? [`a caption of ${caption} px is under 12 px`] : []),
    ...(width !== null && (width < 44 || height < 44) ? [`a touch target of ${target} px is under 44×44 px`] : []),
    ...(overlaps ? [`${overlaps} pairs overlap`] : []),
    ...(offScreen ? [`${offScreen} leave the screen`] : []),
  ];
  if (misses.length === 0 && reports.some((r) => r.misses.length)) misses.push(...reports.flatMap((r) => r.misses));
  return {
    line: `${size.name}: text ${shown(text)} px, caption ${shown(caption)} px, target ${target} px, overlaps ${overlaps}, off screen ${offScreen}`,
    misses,
    offenders: reports.flatMap((r) => r.offenders),
  };
}
