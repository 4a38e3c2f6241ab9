// Headless chromium as every browser script here runs it: Debian's chromium (or $CHROMIUM), a profile
// of its own that goes with it, software WebGL and nothing in the background.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no chromium on PATH (apt-get install chromium, or set CHROMIUM)");
  }
}

// `name` names the profile's temporary folder; `options` go to puppeteer's launch as they are.
export async function launchBrowser(name, options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zoo-${name}-`));
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args: [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // Without a GPU, WebGL runs on the software rasteriser, which chromium now wants asked for.
      "--enable-unsafe-swiftshader",
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
    ],
    ...options,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
