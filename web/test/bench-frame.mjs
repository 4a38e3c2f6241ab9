#!/usr/bin/env node
// The page's row of scripts/bench-compare: the built page and a page of one full-screen WebGL quad
// (one-quad.html), each at 390x844@3 in Debian's headless chromium, every frame drawn for 5 s.
// Prints "page MEDIAN_MS FRAMES" and "quad MEDIAN_MS FRAMES".
//   node web/test/bench-frame.mjs PAGE_DIR
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { call } from "./hook.mjs";
import { launchBrowser } from "./browser.mjs";
import { startServer } from "./server.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const phone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const seconds = 5;

async function measure(browser, url, ready, measureFrames) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  await page.goto(url, { waitUntil: "load" });
  await ready(page);
  const result = await measureFrames(page);
  await page.close();
  return result;
}

async function main() {
  const pageDir = process.argv[2];
  if (!pageDir || !fs.existsSync(path.join(pageDir, "index.html"))) {
    throw new Error(`no built page at ${pageDir} (cmake --preset web && cmake --build --preset web)`);
  }
  const server = await startServer(pageDir);
  const { browser, close } = await launchBrowser("bench-frame");
  try {
    const game = await measure(
      browser,
      server.url,
      (page) => page.waitForFunction(() => window.zooIsles?.firstFrame, { timeout: 30_000 })
        .then(() => page.evaluate(() => window.zooIsles.firstFrame)),
      async (page) => {
        const result = await call(page, "measureFrames", seconds);
        if (!result.ok) throw new Error(result.why);
        return result.value;
      },
    );
    const quad = await measure(
      browser,
      `file://${path.join(here, "one-quad.html")}`,
      (page) => page.waitForFunction(() => window.measureFrames, { timeout: 10_000 }),
      (page) => page.evaluate((s) => window.measureFrames(s), seconds),
    );
    console.log(`page ${game.medianMs.toFixed(2)} ${game.frames}`);
    console.log(`quad ${quad.medianMs.toFixed(2)} ${quad.frames}`);
  } finally {
    await close();
    await server.stop();
  }
}

main().catch((error) => {
  console.error(`bench-frame: ${error.message}`);
  process.exit(1);
});
