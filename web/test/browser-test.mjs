#!/usr/bin/env node
// Plays the browser build in Debian's chromium through the page's test hook (window.zooIsles):
// passes the intro by real taps, finds the zebra again after a reload from IndexedDB, measures the
// first frame, the frame time and the download, and keeps screenshots in landscape and portrait.
//   node web/test/browser-test.mjs [PAGE_DIR] [--out DIR]
// Exits 1 naming the step on a fault; the speed figures are reported against their goals only.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { measureInPage, mergeReports, parseSize } from "./layout.mjs";
import { call, playLines } from "./hook.mjs";
import { launchBrowser } from "./browser.mjs";
import { startServer } from "./server.mjs";
import { startReceiver } from "./analytics-receiver.mjs";
import { lookBackScripts, playByTouch, playLinesByTouch } from "./touch-play.mjs";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const hooks = ["playing", "locate", "query", "measureFrames", "redrawnWhole", "flushed", "layoutStart", "layoutReport"];
// The layout report on a phone upright and on its side: a size that misses one of its rules fails the
// test.
const layoutSizes = ["390x844@3", "844x390@3"].map(parseSize);
const layoutMustHold = true;
const landscape = { width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true };
const portrait = { width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true };

// The desktop program the page's picture is held against: the first one built.
function findDesktopProgram() {
  for (const preset of ["ci", "dev", "release", "developer"]) {
    const program = path.join(repository, "build", preset, "src/app/zoo-isles");
    if (fs.existsSync(program)) return program;
  }
  return null;
}

function parseArguments(argv) {
  const options = {
    page: path.join(repository, "build/web/page"),
    out: path.join(repository, "build/web/screenshots"),
    desktop: findDesktopProgram(),
  };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--out" || argv[i] === "--desktop") {
      if (!argv[i + 1]) throw new Error(`${argv[i]} wants a path`);
      options[argv[i].slice(2)] = path.resolve(argv[++i]);
    } else if (argv[i].startsWith("-")) {
      throw new Error(
        `unknown option "${argv[i]}" (usage: browser-test.mjs [PAGE_DIR] [--out DIR] [--desktop PROGRAM])`,
      );
    } else {
      options.page = path.resolve(argv[i]);
    }
  }
  if (!fs.existsSync(path.join(options.page, "index.html"))) {
    throw new Error(`no page at ${options.page} (build it: cmake --preset web && cmake --build --preset web)`);
  }
  if (!options.desktop || !fs.existsSync(options.desktop)) {
    throw new Error("no desktop zoo-isles to compare the page's picture with (build one: cmake --workflow --preset dev)");
  }
  return options;
}

class StepFailure extends Error {}

// Runs one named step; any fault in it, or a page or console error the game raised meanwhile,
// fails the test with the step's name.
const faults = [];
async function step(name, body) {
  let result;
  try {
    result = await body();
  } catch (error) {
    throw new StepFailure(`${name}: ${error.message}`);
  }
  if (faults.length) throw new StepFailure(`${name}: the page reported ${faults.join("; ")}`);
  return result;
}

async function withLimit(promise, seconds, message) {
  let timer;
  const limit = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(message)), seconds * 1000)));
  try {
    return await Promise.race([promise, limit]);
  } finally {
    clearTimeout(timer);
  }
}

async function poll(what, seconds, probe) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await probe();
    if (last.ok) return last.value;
    if (Date.now() > end) throw new Error(`${what} within ${seconds} s (last: ${last.why})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function query(page, ...args) {
  const answer = await call(page, "query", ...args);
  if (!answer.ok) throw new Error(`query ${args.join(" ")} failed: ${answer.why}`);
  return answer.value;
}

async function expectQuery(page, args, wanted) {
  const value = await query(page, ...args);
  if (value !== wanted) throw new Error(`query ${args.join(" ")} is "${value}", expected "${wanted}"`);
}

async function waitForStart(page) {
  await page.waitForFunction(() => window.zooIsles, { timeout: 20_000 }).catch(() => {
    throw new Error("the page has no window.zooIsles within 20 s");
  });
  const missing = await page.evaluate(
    (hooks) => [
      ...(typeof window.zooIsles.firstFrame?.then === "function" ? [] : ["firstFrame (a Promise)"]),
      ...hooks.filter((name) => typeof window.zooIsles[name] !== "function"),
    ],
    hooks,
  );
  if (missing.length) throw new Error(`window.zooIsles lacks ${missing.join(", ")}`);
  const firstFrame = await withLimit(page.evaluate(() => window.zooIsles.firstFrame), 30, "no first frame within 30 s");
  if (!Number.isFinite(firstFrame)) throw new Error(`firstFrame resolved to ${firstFrame}, not a time`);
  await poll("playing() never became true", 30, async () => {
    const playing = await call(page, "playing");
    return { ok: playing.ok && playing.value === true, why: playing.why ?? `playing() is ${playing.value}` };
  });
  return firstFrame;
}

// Waits until the target has been on screen for 1.5 s, then taps it there by touch or by mouse.
// Controls fade in, and a tap during the fade is ignored, as the scripted play's waits allow for.
async function tap(page, target, via) {
  let since = null;
  const point = await poll(`"${target}" never stayed on screen`, 20, async () => {
    const answer = await call(page, "locate", target);
    since = answer.ok ? (since ?? Date.now()) : null;
    return { ...answer, ok: answer.ok && Date.now() - since >= 1500, why: answer.why ?? "on screen only briefly" };
  });
  const canvas = await page.$("canvas#game").then((handle) => handle.boundingBox());
  const x = canvas.x + point.x;
  const y = canvas.y + point.y;
  if (via === "touch") await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// The guide types its lines out; the "next" tap belongs after the line is whole, which shows as a
// text that stays the same for half a second.
async function typedOut(page) {
  let previous = null;
  let since = Date.now();
  return poll("the guide's line never finished typing", 20, async () => {
    const text = await query(page, "dialogue");
    if (text !== previous) [previous, since] = [text, Date.now()];
    return { ok: text !== "" && Date.now() - since >= 500, value: text, why: `"${text}"` };
  });
}

async function passIntro(page) {
  await step("a new game starts the intro", () => expectQuery(page, ["step"], "0"));
  for (const [count, via] of [["first", "touch"], ["second", "mouse"]]) {
    await step(`the ${count} "next" (${via})`, async () => {
      const line = await typedOut(page);
      await tap(page, "next", via);
      // Taken when the guide starts another line or its "next" goes (the last line stays up).
      await poll("the guide did not move on", 5, async () => {
        const now = await query(page, "dialogue");
        const next = await call(page, "locate", "next");
        return { ok: now !== line || !next.ok, why: `still "${now}" with "next" on screen` };
      });
    });
  }
  await step('opening the first box (touch on "box")', () => tap(page, "box", "touch"));
  await step('claiming it (mouse on "claim")', async () => {
    await tap(page, "claim", "mouse");
    await poll("the zebra never reached its enclosure", 10, async () => {
      const zebras = await query(page, "animals", "Zebra");
      return { ok: zebras === "1", why: `animals Zebra is "${zebras}"` };
    });
  });
}

// Every file the page fetched (not the browser's own icon request), with its body size as it came
// over the wire and unpacked.
function downloads(page) {
  return page.evaluate(() =>
    [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
      .map((entry) => ({ name: new URL(entry.name).pathname, encoded: entry.encodedBodySize, decoded: entry.decodedBodySize }))
      .filter((file) => file.name !== "/favicon.ico"),
  );
}

// Screenshots the canvas after checking that its backing store follows the window at the device
// pixel ratio, and fails on a picture of one colour.
async function screenshot(page, viewport, file) {
  await page.setViewport(viewport);
  await poll("the canvas did not follow the window", 5, async () => {
    const size = await page.evaluate(() => {
      const canvas = document.querySelector("canvas#game");
      return {
        backing: `${canvas.width}x${canvas.height}`,
        wanted: `${Math.round(innerWidth * devicePixelRatio)}x${Math.round(innerHeight * devicePixelRatio)}`,
      };
    });
    return { ok: size.backing === size.wanted, why: `backing ${size.backing}, window × dpr ${size.wanted}` };
  });
  // Two frames at the new size before the picture.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const png = await page.$("canvas#game").then((handle) => handle.screenshot({ path: file }));
  const picture = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const pixels = new Uint32Array(context.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
    const counts = new Map();
    for (const pixel of pixels) counts.set(pixel, (counts.get(pixel) ?? 0) + 1);
    return { width: bitmap.width, height: bitmap.height, dominant: Math.max(...counts.values()) / pixels.length };
  }, Buffer.from(png).toString("base64"));
  const wanted = `${viewport.width * viewport.deviceScaleFactor}x${viewport.height * viewport.deviceScaleFactor}`;
  if (`${picture.width}x${picture.height}` !== wanted) {
    throw new Error(`the screenshot is ${picture.width}x${picture.height}, expected ${wanted}`);
  }
  if (picture.dominant > 0.99) {
    throw new Error(`the canvas is blank: one colour covers ${(picture.dominant * 100).toFixed(1)}% of it`);
  }
}

// The page's picture against the desktop program's, 16x16 pixels at a time: the two draw text from
// one glyph atlas (its tiles differ by under 1 of 255) and rasterise the edges of shapes a little
// differently (up to 25 of 255 in the frame played), while a fault (a picture upside down, text in
// the wrong place, a wrong colour or blend) darkens whole tiles.
const TilePixels = 16;
const TileLimit = 28;
function compareInPage(page, pngA, pngB) {
  return page.evaluate(
    async (a, b, tile) => {
      const load = (png) =>
        new Promise((resolve, reject) => {
          const image = new Image();
          image.onload = () => resolve(image);
          image.onerror = () => reject(new Error("a picture did not decode"));
          image.src = `data:image/png;base64,${png}`;
        });
      const pixels = (image) => {
        const canvas = document.createElement("canvas");
        [canvas.width, canvas.height] = [image.width, image.height];
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [x, y] = await Promise.all([load(a), load(b)]);
      if (x.width !== y.width || x.height !== y.height) {
        return { size: `${x.width}x${x.height} against ${y.width}x${y.height}` };
      }
      const [p, q] = [pixels(x), pixels(y)];
      let worst = { difference: 0, x: 0, y: 0 };
      for (let top = 0; top < x.height; top += tile) {
        for (let left = 0; left < x.width; left += tile) {
          let sum = 0;
          let count = 0;
          for (let row = top; row < Math.min(x.height, top + tile); row++) {
            for (let column = left; column < Math.min(x.width, left + tile); column++) {
              const i = (row * x.width + column) * 4;
              sum += Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2]));
              count++;
            }
          }
          if (sum / count > worst.difference) worst = { difference: sum / count, x: left, y: top };
        }
      }
      return { worst };
    },
    pngA.toString("base64"),
    pngB.toString("base64"),
    TilePixels,
  );
}

async function drawsWhatTheWindowDraws(browser, server, options) {
  const script = fs.readFileSync(path.join(repository, "web/test/parity.script"), "utf8");
  const context = await browser.createBrowserContext();
  try {
    const scripted = await context.newPage();
    scripted.on("pageerror", (error) => faults.push(`a page error in scripted play: ${error.message}`));
    await scripted.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await scripted.goto(`${server.url}?scripted`, { waitUntil: "load" });
    await scripted.waitForFunction(() => window.zooIsles, { timeout: 20_000 });
    await playLines(scripted, script).catch((error) => {
      throw new Error(`the page's scripted play failed: ${error.message}`);
    });
    const fromPage = await (await scripted.$("canvas#game")).screenshot({ type: "png" });

    const data = fs.mkdtempSync(path.join(os.tmpdir(), "zoo-desktop-"));
    const scriptFile = path.join(data, "parity.script");
    const fromWindowFile = path.join(options.out, "parity-window.png");
    try {
      fs.writeFileSync(scriptFile, script);
      execFileSync(options.desktop, ["--data-dir", data, "--window", "1280x720", "--script", scriptFile,
        "--screenshot", fromWindowFile], { stdio: ["ignore", "ignore", "pipe"], timeout: 120_000 });
    } catch (error) {
      throw new Error(`the desktop program failed: ${error.stderr?.toString().trim() || error.message}`);
    } finally {
      fs.rmSync(data, { recursive: true, force: true });
    }
    fs.writeFileSync(path.join(options.out, "parity-page.png"), fromPage);
    const compared = await compareInPage(scripted, fromPage, fs.readFileSync(fromWindowFile));
    if (compared.size) throw new Error(`the pictures differ in size: ${compared.size}`);
    const { difference, x, y } = compared.worst;
    const report = `the ${TilePixels}x${TilePixels} pixels at (${x}, ${y}) differ by ${difference.toFixed(1)} of 255 on average`;
    if (difference > TileLimit) throw new Error(`${report} (at most ${TileLimit}; see parity-*.png in ${options.out})`);
    console.log(`the page's picture beside the window's: at worst ${report} (at most ${TileLimit})`);
  } finally {
    await context.close();
  }
}

// The lines of scripted play that pass the intro and claim the first zebra.
const claimTheFirstZebra = [
  "seed 1", "clock 2026-12-20T10:00:00Z", "wait 3", "tap next", "wait 3", "tap next", "wait 2", "tap box",
  "wait 3", "tap claim", "wait 3", "expect animals Zebra 1",
].join("\n");

function bannerText(page) {
  return page.$eval("#banner", (element) => (element.hidden ? "" : element.textContent));
}

// A file of the data folder as IndexedDB holds it (its bytes as text), or null.
function storedFile(page, name) {
  return page.evaluate(
    (name) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open("/data");
        opening.onerror = () => reject(new Error("the page's database does not open"));
        opening.onsuccess = () => {
          const read = opening.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(`/data/zoo-isles/${name}`);
          read.onsuccess = () => {
            opening.result.close();
            resolve(read.result ? Array.from(read.result.contents).join(",") : null);
          };
          read.onerror = () => reject(new Error("the page's database cannot be read"));
        };
      }),
    name,
  );
}

// Two tabs on one origin: the second writes nothing while the first plays, says why, and goes on
// from the first's progress once the first is closed.
async function oneTabAtATime(browser, server) {
  await step("a second tab takes no writes and says the game is open in another tab; it goes on when the first closes", async () => {
    const context = await browser.createBrowserContext();
    try {
      const first = await context.newPage();
      first.on("pageerror", (error) => faults.push(`a page error in the first tab: ${error.message}`));
      await first.setViewport(landscape);
      await first.goto(`${server.url}?scripted`, { waitUntil: "load" });
      await first.waitForFunction(() => window.zooIsles, { timeout: 20_000 });
      await playLines(first, claimTheFirstZebra);
      await withLimit(first.evaluate(() => window.zooIsles.flushed()), 10, "the first tab's flushed() did not resolve within 10 s");
      const kept = await storedFile(first, "gsf.bin");
      if (!kept) throw new Error("the first tab stored no gsf.bin");

      const second = await context.newPage();
      second.on("pageerror", (error) => faults.push(`a page error in the second tab: ${error.message}`));
      await second.setViewport(landscape);
      await second.goto(server.url, { waitUntil: "load" });
      await poll("the second tab never said that the game is open in another tab", 10, async () => {
        const banner = await bannerText(second);
        return { ok: /open in another tab/.test(banner), why: `the banner says "${banner}"` };
      });
      // Its flushes, on a save's request and on leaving, reach nothing.
      await second.evaluate(async () => {
        Module.zooFlush();
        window.dispatchEvent(new Event("pagehide"));
        await window.zooIsles.flushed();
      });
      if ((await storedFile(second, "gsf.bin")) !== kept) throw new Error("the second tab wrote over the first's save");
      if (await second.evaluate(() => window.zooIsles.playing())) throw new Error("the second tab plays beside the first");
      await expectQuery(first, ["animals", "Zebra"], "1");

      await first.close();
      await waitForStart(second);
      await expectQuery(second, ["animals", "Zebra"], "1");
    } finally {
      await context.close();
    }
  });
}

// A write to IndexedDB refused twice, as a put that throws, as a transaction the browser aborts (the
// way a full quota shows) and as a failed request: told once in the banner, retried until it lands.
async function writesRefusedAreToldAndRetried(browser, server) {
  const refusals = [
    ["a put that throws a QuotaExceededError", "throw"],
    ["an aborted transaction", "abort"],
    // An add over a record already stored fails its request: the error event must abort the write.
    ["a request's error event", "error"],
  ];
  for (const [how, refusal] of refusals) {
    await step(`an IndexedDB write refused by ${how} is told once and retried until it lands`, async () => {
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        page.on("pageerror", (error) => faults.push(`a page error with refused writes: ${error.message}`));
        await page.setViewport(landscape);
        await page.evaluateOnNewDocument((refusal) => {
          window.zooRefusals = 0;
          const put = IDBObjectStore.prototype.put;
          IDBObjectStore.prototype.put = function (...args) {
            if (window.zooRefusals > 0) {
              window.zooRefusals -= 1;
              if (refusal === "throw") throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
              if (refusal === "error") return this.add(args[0], "/data/zoo-isles/gsf.bin");
              const request = put.apply(this, args);
              this.transaction.abort();
              return request;
            }
            return put.apply(this, args);
          };
          window.zooBanners = [];
          document.addEventListener("DOMContentLoaded", () => {
            const banner = document.getElementById("banner");
            new MutationObserver(() => window.zooBanners.push(banner.textContent)).observe(banner, { childList: true });
          });
        }, refusal);
        await page.goto(`${server.url}?scripted`, { waitUntil: "load" });
        await page.waitForFunction(() => window.zooIsles, { timeout: 20_000 });
        await playLines(page, "seed 1\nclock 2026-12-20T10:00:00Z\nwait 3");
        await withLimit(page.evaluate(() => window.zooIsles.flushed()), 10, "flushed() did not resolve within 10 s");

        await page.evaluate(() => (window.zooRefusals = 2));
        await playLines(page, "tap next\nwait 3\ntap next\nwait 2");
        await withLimit(page.evaluate(() => window.zooIsles.flushed()), 20, "the refused write never landed within 20 s");
        const { left, banners, inFolder } = await page.evaluate(() => ({
          left: window.zooRefusals,
          banners: window.zooBanners,
          inFolder: Array.from(Module.FS.readFile(`${Module.zooDataFolder}/gsf.bin`)).join(","),
        }));
        if (left !== 0) throw new Error(`${2 - left} of the 2 refusals were met: the write was not retried`);
        const told = banners.filter((text) => /keeps trying/.test(text));
        if (told.length !== 1) throw new Error(`the refusal was told ${told.length} times (the banner said ${JSON.stringify(banners)})`);
        if (!banners.some((text) => /kept again/.test(text))) throw new Error(`the banner never said the progress is kept again: ${JSON.stringify(banners)}`);
        if ((await storedFile(page, "gsf.bin")) !== inFolder) throw new Error("IndexedDB's gsf.bin is not the game's");
      } finally {
        await context.close();
      }
    });
  }
}

// An indexedDB.open that never answers: the page gives up on it after a few seconds.
async function playsFromMemoryBesideAMuteIndexedDB(browser, server) {
  await step("an IndexedDB that never answers: the game plays from memory within seconds, and says so", async () => {
    const context = await browser.createBrowserContext();
    try {
      const mute = await context.newPage();
      mute.on("pageerror", (error) => faults.push(`a page error with a mute IndexedDB: ${error.message}`));
      await mute.setViewport(landscape);
      await mute.evaluateOnNewDocument(() => {
        IDBFactory.prototype.open = () => new EventTarget();
      });
      await mute.goto(server.url, { waitUntil: "load" });
      await waitForStart(mute);
      await expectQuery(mute, ["boxes"], "30");
      const banner = await bannerText(mute);
      if (!/did not answer/.test(banner) || !/memory/.test(banner)) throw new Error(`the page says "${banner}"`);
      await withLimit(mute.evaluate(() => window.zooIsles.flushed()), 5, "flushed() waits for storage the page gave up on");
    } finally {
      await context.close();
    }
  });
}

// The page as a browser installs it: the manifest it links with a name and a theme colour, its icons
// at the sizes they claim, for any shape and maskable (full-bleed: an opaque corner), and the favicon.
async function installsAsAnApp(page) {
  await step("the manifest and its icons: any and maskable at 192 and 512 pixels, a theme colour, a favicon, the notices", async () => {
    const found = await page.evaluate(async () => {
      const picture = async (address) => {
        const response = await fetch(address);
        if (!response.ok) return null;
        const image = await createImageBitmap(await response.blob());
        const context = new OffscreenCanvas(image.width, image.height).getContext("2d");
        context.drawImage(image, 0, 0);
        return { size: `${image.width}x${image.height}`, cornerAlpha: context.getImageData(0, 0, 1, 1).data[3] };
      };
      const href = document.querySelector('link[rel="manifest"]')?.href;
      if (!href) return null;
      const response = await fetch(href);
      const manifest = await response.json();
      const icons = [];
      for (const icon of manifest.icons ?? []) {
        icons.push({ ...icon, purpose: icon.purpose ?? "any", picture: await picture(new URL(icon.src, href)) });
      }
      const favicon = document.querySelector('link[rel="icon"]')?.href;
      const license = document.querySelector('link[rel="license"]')?.href;
      const notices = license ? await (await fetch(license)).text() : "";
      return {
        notices,
        type: response.headers.get("content-type"),
        name: manifest.name,
        theme: manifest.theme_color,
        pageTheme: document.querySelector('meta[name="theme-color"]')?.content,
        icons,
        favicon: favicon ? await picture(favicon) : null,
      };
    });
    if (!found) throw new Error("the page links no manifest");
    if (!/^application\/manifest\+json/.test(found.type)) throw new Error(`the manifest is served as "${found.type}"`);
    if (found.name !== "Zoo Isles") throw new Error(`the manifest names the game "${found.name}"`);
    if (!/^#[0-9a-f]{6}$/i.test(found.theme ?? "") || found.theme !== found.pageTheme) {
      throw new Error(`the manifest's theme colour is "${found.theme}", the page's "${found.pageTheme}"`);
    }
    for (const icon of found.icons) {
      if (icon.picture?.size !== icon.sizes) throw new Error(`${icon.src} is ${icon.picture?.size ?? "missing"}, the manifest says ${icon.sizes}`);
      if (icon.purpose === "maskable" && icon.picture.cornerAlpha !== 255) throw new Error(`the maskable ${icon.src} is not full-bleed`);
    }
    for (const purpose of ["any", "maskable"]) {
      for (const size of ["192x192", "512x512"]) {
        if (!found.icons.some((icon) => icon.purpose.split(" ").includes(purpose) && icon.sizes === size)) {
          throw new Error(`the manifest has no ${purpose} icon at ${size}`);
        }
      }
    }
    if (!found.favicon) throw new Error("the page's favicon does not load");
    // The fonts' licence travels with every copy of them.
    for (const credit of ["Bitstream Vera", "DejaVu", "Emscripten", "stb_truetype"]) {
      if (!found.notices.includes(credit)) throw new Error(`the page's notices do not credit ${credit}`);
    }
  });
}

// A request's raw answer: the body as it came over the wire, undecoded.
function rawGet(address, headers) {
  return new Promise((resolve, reject) => {
    http.get(address, { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ headers: response.headers, bytes: Buffer.concat(chunks).length }));
    }).on("error", reject);
  });
}

// What the page fetched, asked again as a browser that takes brotli asks: each file compressed as
// served, the build's hashed files cached for ever and the page revalidated; the whole under 0.8 MB.
async function servedWithBrotli(server, files) {
  return step("the download as served with brotli, under 0.8 MB", async () => {
    let total = 0;
    const lines = [];
    for (const file of files) {
      const answer = await rawGet(new URL(file.name, server.url), { "accept-encoding": "br" });
      const picture = /\.png$/.test(file.name);
      if (!picture && answer.headers["content-encoding"] !== "br") throw new Error(`${file.name} is not sent with brotli`);
      const hashed = /\.[0-9a-f]{10}\.(js|wasm|data)$/.test(file.name);
      const caching = answer.headers["cache-control"];
      if (hashed ? !/immutable/.test(caching) : /\.(js|wasm|data)$/.test(file.name) || caching !== "no-cache") {
        throw new Error(`${file.name} is served with Cache-Control "${caching}"${hashed ? "" : " (or its name has no hash)"}`);
      }
      total += answer.bytes;
      lines.push(`  ${file.name}: ${(answer.bytes / 1e3).toFixed(1)} kB with brotli`);
    }
    console.log(lines.join("\n"));
    console.log(`download with brotli: ${(total / 1e6).toFixed(2)} MB (at most 0.8 MB)`);
    if (total >= 0.8e6) throw new Error(`the page downloads ${total} bytes with brotli`);
  });
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

async function controlledByTheWorker(page) {
  await withLimit(page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 20, "no service worker became ready within 20 s");
  await poll("the service worker never took the page", 10, async () => {
    const controlled = await page.evaluate(() => Boolean(navigator.serviceWorker.controller));
    return { ok: controlled, why: "no controller" };
  });
}

// A page opened with ?scripted draws only when its play says so: started once it runs a line.
async function startScripted(page) {
  await page.waitForFunction(() => window.zooIsles, { timeout: 20_000 }).catch(() => {
    throw new Error("the page has no window.zooIsles within 20 s");
  });
  await withLimit(playLines(page, "frames 2"), 30, "the scripted page did not start within 30 s");
}

function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// A later build as a host would get it: the page and the worker change (the worker's cache is named
// after the build), the hashed files stay.
function makeNextBuild(folder) {
  for (const file of ["index.html", "service-worker.js"]) {
    for (const twin of [".br", ".gz"]) fs.rmSync(path.join(folder, file + twin), { force: true });
  }
  const index = path.join(folder, "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<head>", '<head>\n<meta name="zoo-build" content="next">'));
  const worker = path.join(folder, "service-worker.js");
  const text = fs.readFileSync(worker, "utf8");
  const name = /"cache":"(zoo-isles-[0-9a-f]+)"/.exec(text)?.[1];
  if (!name) throw new Error("the built service worker names no cache");
  fs.writeFileSync(worker, text.replace(name, `${name}0`));
  return `${name}0`;
}

// One visit on a phone, a new build taken at the next start, then the server gone: the page starts
// from the worker's cache and a box is opened and claimed by touch.
async function playsOfflineAndTakesUpdates(browser, options) {
  await step("a new build is taken at the next start and replaces the old cache; then, with no network, the page starts and a box is played by touch", async () => {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), "zoo-offline-page-"));
    fs.cpSync(options.page, copy, { recursive: true });
    const server = await startServer(copy);
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      page.on("pageerror", (error) => faults.push(`a page error offline: ${error.message}`));
      await page.setViewport(phone);
      await page.goto(`${server.url}?scripted`, { waitUntil: "load" });
      await startScripted(page);
      await controlledByTheWorker(page);
      const first = await cacheNames(page);
      if (first.length !== 1) throw new Error(`after one visit the caches are ${JSON.stringify(first)}`);

      const next = makeNextBuild(copy);
      await page.reload({ waitUntil: "load" });
      await startScripted(page);
      if (!(await page.$('meta[name="zoo-build"]'))) throw new Error("the next start showed the old page");
      await poll("the new build's worker never replaced the old cache", 20, async () => {
        const names = await cacheNames(page);
        return { ok: names.length === 1 && names[0] === next, why: `the caches are ${JSON.stringify(names)}` };
      });

      await server.stop();
      await page.reload({ waitUntil: "load" });
      const reached = await page.evaluate(() => fetch("/not-in-the-cache").then(() => "answered", () => "unreachable"));
      if (reached !== "unreachable") throw new Error("the server still answers: the reload was not offline");
      await startScripted(page);
      if (!(await page.$('meta[name="zoo-build"]'))) throw new Error("offline, the page started from the old build");
      await playLinesByTouch(page, "the first box", claimTheFirstZebra, phone.deviceScaleFactor);
    } finally {
      await context.close();
      await server.stop();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });
}

// A copy of the page as a deployer sets it up to collect the analytics at `endpoint`.
function pageUploadingTo(page, endpoint) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "zoo-analytics-page-"));
  fs.cpSync(page, copy, { recursive: true });
  const index = path.join(copy, "index.html");
  for (const twin of [".br", ".gz"]) fs.rmSync(index + twin, { force: true });
  const text = fs.readFileSync(index, "utf8");
  const set = text.replace('<meta name="zoo-analytics-endpoint" content="">', `<meta name="zoo-analytics-endpoint" content="${endpoint}">`);
  if (set === text) throw new Error("index.html has no empty zoo-analytics-endpoint to set");
  fs.writeFileSync(index, set);
  return copy;
}

// Tells the page that it is hidden and visible again, as a browser tells it.
function seemHidden(hidden) {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
  document.dispatchEvent(new Event("visibilitychange"));
}

// The page with an endpoint uploads only once the player taps the in-game switch; the receiver fails
// the first batch with a 500, and every event still arrives, its seqs without gaps; hiding the page
// sends what waits by a beacon. Without consent nothing arrives.
async function uploadsAnalytics(browser, options) {
  const receiver = await startReceiver({ failFirst: 1 });
  const copy = pageUploadingTo(options.page, receiver.url);
  const server = await startServer(copy);
  const open = async (context) => {
    const page = await context.newPage();
    page.on("pageerror", (error) => faults.push(`a page error while uploading analytics: ${error.message}`));
    await page.setViewport(phone);
    // The 30 s between batches made short for the test alone.
    await page.goto(`${server.url}?scripted&analyticsIntervalMs=300`, { waitUntil: "load" });
    await startScripted(page);
    await page.evaluate(`window.seemHidden = ${seemHidden}`);
    return page;
  };
  try {
    await step("without the player's consent, a page with an endpoint sends nothing, even on hide", async () => {
      const context = await browser.createBrowserContext();
      try {
        const page = await open(context);
        await playLines(page, claimTheFirstZebra);
        await new Promise((resolve) => setTimeout(resolve, 1000));
        await page.evaluate(() => window.seemHidden(true));
        await new Promise((resolve) => setTimeout(resolve, 500));
        if (receiver.requests.length) throw new Error(`${receiver.requests.length} requests arrived`);
      } finally {
        await context.close();
      }
    });
    await step("with consent given by the in-game switch, every event arrives despite a first 500, seq without gaps, and hiding sends a beacon", async () => {
      const context = await browser.createBrowserContext();
      try {
        const page = await open(context);
        // The events from before the consent wait in the outbox and leave with the rest; the switch
        // shows in the top bar once the guide is done.
        await playLines(page, fs.readFileSync(path.join(repository, "tests/e2e/onboarding.script"), "utf8"));
        await playLinesByTouch(page, "consent", "tap analytics\nwait 1", phone.deviceScaleFactor);
        const waiting = () => page.evaluate(() => Module.ccall("zoo_analytics_waiting", "number", [], []));
        await poll("the events never all left", 10, async () => {
          const left = await waiting();
          return { ok: left === 0, why: `${left} wait, ${receiver.requests.length} requests arrived` };
        });
        const [failed, ...rest] = receiver.requests;
        if (failed?.status !== 500) throw new Error("the first batch was not the one refused");
        if (rest.some((r) => r.via !== "fetch" || r.encoding !== "gzip")) throw new Error("a batch came other than as a gzip fetch");
        if (rest.some((r) => r.events.length > 50)) throw new Error("a batch held more than 50 events");
        const accepted = new Map();
        for (const event of rest.filter((r) => r.status === 200).flatMap((r) => r.events)) {
          if (accepted.has(event.event_id) && accepted.get(event.event_id).seq !== event.seq) {
            throw new Error(`event ${event.event_id} came with two seqs`);
          }
          accepted.set(event.event_id, event);
        }
        const seqs = [...accepted.values()].map((event) => event.seq).sort((a, b) => a - b);
        if (seqs[0] !== 1 || seqs.some((seq, i) => seq !== i + 1)) throw new Error(`the seqs have gaps: ${seqs.join(",")}`);
        const refused = new Set(failed.events.map((event) => event.event_id));
        if (![...refused].every((id) => accepted.has(id))) throw new Error("the refused batch was never sent again");
        if (![...accepted.values()].some((event) => event.id === "OpenedBox" && event.platform === "web")) {
          throw new Error("no box opening from the web arrived");
        }

        // An event waiting as the page hides: the beacon carries it, unacknowledged.
        const before = receiver.requests.length;
        await page.evaluate(() => {
          Module.ccall("zoo_play", "string", ["string"], ["tap box\nframes 2"]);
          window.seemHidden(true);
        });
        await poll("no beacon arrived on hide", 5, async () => ({
          ok: receiver.requests.slice(before).some((r) => r.via === "beacon" && r.events.some((e) => e.seq > seqs.length)),
          why: `${receiver.requests.length - before} requests since`,
        }));
      } finally {
        await context.close();
      }
    });
    await step("a malformed endpoint is told in the banner and turns the uploads off", async () => {
      const bad = pageUploadingTo(options.page, receiver.url.replace("http:", "ftp:"));
      const badServer = await startServer(bad);
      const context = await browser.createBrowserContext();
      try {
        const page = await context.newPage();
        page.on("pageerror", (error) => faults.push(`a page error with a malformed endpoint: ${error.message}`));
        await page.goto(`${badServer.url}?scripted`, { waitUntil: "load" });
        await startScripted(page);
        const banner = await bannerText(page);
        if (!/endpoint/.test(banner)) throw new Error(`the banner says "${banner}"`);
        const endpoint = await page.evaluate(() => Module.ccall("zoo_analytics_endpoint", "string", [], []));
        if (endpoint !== "") throw new Error(`the page uploads to "${endpoint}"`);
      } finally {
        await context.close();
        await badServer.stop();
        fs.rmSync(bad, { recursive: true, force: true });
      }
    });
  } finally {
    await server.stop();
    await receiver.stop();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// A phone on a slow link (1.6 Mbit/s): the bar under "Loading" moves through the download, and the
// game starts after it.
async function loadingShowsProgress(browser, server, options) {
  await step("on a slow link the loading bar moves from empty to full, then the game starts", async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      page.on("pageerror", (error) => faults.push(`a page error on a slow link: ${error.message}`));
      await page.setViewport(phone);
      await page.emulateNetworkConditions({ download: 200_000, upload: 100_000, latency: 150 });
      await page.goto(server.url, { waitUntil: "domcontentloaded" });
      const seen = new Set();
      let pictured = false;
      await poll("the game never started on the slow link", 60, async () => {
        const state = await page.evaluate(() => ({
          percent: Number(document.querySelector("#progress")?.getAttribute("aria-valuenow")),
          shown: !document.querySelector("#progress")?.hidden,
          notice: document.querySelector("#notice").hidden ? "" : document.querySelector("#notice").textContent,
          started: Boolean(window.zooIsles && window.Module?.calledRun),
        }));
        if (state.shown) seen.add(state.percent);
        if (!pictured && state.shown && state.percent >= 30 && state.percent <= 70) {
          pictured = true;
          await page.screenshot({ path: path.join(options.out, "loading-slow-link.png") });
        }
        return { ok: state.started, why: `the notice says "${state.notice}" at ${state.percent}%` };
      });
      const between = [...seen].filter((percent) => percent > 0 && percent < 100);
      if (between.length < 3) throw new Error(`the bar showed only ${JSON.stringify([...seen].sort((a, b) => a - b))} %`);
    } finally {
      await context.close();
    }
  });
}

// WebGL refused on the page's canvases, as a browser without it (or with it turned off) answers.
async function toldAtOnceWithoutWebGL(browser, server, options) {
  await step("a browser without WebGL is told so in plain words at once, and fetches neither the program nor the content", async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport(phone);
      await page.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/i.test(kind) ? null : getContext.call(this, kind, ...rest);
        };
      });
      const asked = [];
      page.on("request", (request) => asked.push(new URL(request.url()).pathname));
      await page.goto(server.url, { waitUntil: "load" });
      const said = await page.$eval("#notice", (notice) => (notice.hidden ? "" : notice.textContent));
      if (!/needs WebGL/.test(said)) throw new Error(`the page says "${said}"`);
      // Time for a download that should not start.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const large = asked.filter((name) => /\.(js|wasm|data)$/.test(name));
      if (large.length) throw new Error(`the page fetched ${large.join(", ")}`);
      await page.screenshot({ path: path.join(options.out, "no-webgl.png") });
    } finally {
      await context.close();
    }
  });
}

async function run(options, cleanup) {
  const server = await startServer(options.page);
  cleanup.push(server.stop);
  const { browser, close } = await launchBrowser("browser-test");
  cleanup.push(close);

  const page = await browser.newPage();
  // Counts the page's asks for the notification permission (in every load), still asking for real.
  await page.evaluateOnNewDocument(() => {
    window.zooPermissionAsks = 0;
    if (!window.Notification) return;
    const ask = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = (...args) => {
      window.zooPermissionAsks += 1;
      return ask(...args);
    };
  });
  page.on("pageerror", (error) => faults.push(`a page error: ${error.message}`));
  page.on("console", (message) => {
    // The browser asks for an icon the page never named; that miss is not the game's.
    const fromIcon = message.location().url?.endsWith("/favicon.ico");
    if (message.type() === "error" && !fromIcon) faults.push(`a console error: ${message.text()}`);
  });
  await page.setViewport(landscape);

  const firstFrame = await step("loading the page", async () => {
    await page.goto(server.url, { waitUntil: "load" });
    return waitForStart(page);
  });
  const files = await step("reading what the page downloaded", () => downloads(page));
  await installsAsAnApp(page);
  await servedWithBrotli(server, files);
  await step("the hook's errors", async () => {
    for (const [name, args] of [["locate", ["no-such-target"]], ["query", ["no-such-query"]]]) {
      const answer = await call(page, name, ...args);
      if (answer.ok) throw new Error(`${name}("${args[0]}") returned ${JSON.stringify(answer.value)} instead of throwing`);
      if (!answer.why) throw new Error(`${name}("${args[0]}") threw an Error without a message`);
    }
  });
  await passIntro(page);
  await step("the sounds play through Web Audio once a tap woke it", async () => {
    const sound = await page.evaluate(() => ({
      cues: Module.zooAudio.cues,
      played: Module.zooAudio.played,
      state: Module.zooAudio.state(),
    }));
    if (!(sound.cues > 0 && sound.played > 0 && sound.state === "running")) {
      throw new Error(`the sound is ${JSON.stringify(sound)}`);
    }
  });
  await step("saving to IndexedDB: the save, the preferences and the analytics", async () => {
    await withLimit(page.evaluate(() => window.zooIsles.flushed()), 10, "flushed() did not resolve within 10 s");
    // What the browser holds, read from IndexedDB itself rather than from the page's files: one
    // database named after the folder the page mounts, one record a file.
    const stored = await page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const mount = Module.zooDataFolder.split("/").slice(0, 2).join("/");
          const opening = indexedDB.open(mount);
          opening.onerror = () => reject(new Error("the page's database does not open"));
          opening.onsuccess = () => {
            if (!opening.result.objectStoreNames.contains("FILE_DATA")) {
              reject(new Error(`the database "${mount}" holds no files`));
              return;
            }
            const keys = opening.result.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();
            keys.onsuccess = () => resolve(keys.result.map(String));
            keys.onerror = () => reject(new Error("the page's database cannot be read"));
          };
        }),
    );
    const folder = await page.evaluate(() => Module.zooDataFolder);
    const missing = ["gsf.bin", "prefs.json", "analytics.jsonl"].filter((name) => !stored.includes(`${folder}/${name}`));
    if (missing.length) throw new Error(`IndexedDB lacks ${missing.join(", ")} (it holds ${stored.join(", ")})`);
  });
  await step("the zebra after a reload", async () => {
    await page.reload({ waitUntil: "load" });
    await waitForStart(page);
    await expectQuery(page, ["animals", "Zebra"], "1");
  });
  await step("no ask for the notification permission on load or before there were reminders", async () => {
    const asks = await page.evaluate(() => window.zooPermissionAsks);
    if (asks !== 0) throw new Error(`the page asked ${asks} times`);
  });
  await step("the page hidden is the game's pause: it schedules its reminders, kept in IndexedDB", async () => {
    const reminders = await page.evaluate(async () => {
      // Headless pages never go hidden on their own: the page is told so as a browser tells it.
      const seem = (hidden) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      };
      seem(true);
      await window.zooIsles.flushed();
      const file = `${Module.zooDataFolder}/notifications.json`;
      const list = JSON.parse(Module.FS.readFile(file, { encoding: "utf8" })).notifications;
      seem(false);
      return list.map((reminder) => `${reminder.title} at ${reminder.deliveryTime}`);
    });
    if (reminders.length === 0) throw new Error("no reminder was scheduled when the page went hidden");
    console.log(`reminders scheduled on the pause: ${reminders.join("; ")}`);
  });
  await step("an offer opens its link in a new tab", async () => {
    await tap(page, "more-boxes", "touch");
    const opened = page.browser().waitForTarget((target) => target.type() === "page" && target !== page.target(), {
      timeout: 20_000,
    });
    // What the page asked the browser to open; the tab itself may never load it on a closed network.
    await page.evaluate(() => {
      const open = window.open;
      window.zooOpened = [];
      window.open = function (address, name, ...rest) {
        window.zooOpened.push({ address: String(address), name: String(name) });
        return open.call(window, address, name, ...rest);
      };
    });
    await step("the first tap after the pause asks for the notification permission, once", async () => {
      const asks = await page.evaluate(() => window.zooPermissionAsks);
      if (asks !== 1) throw new Error(`the page asked ${asks} times`);
    });
    await tap(page, "popup:OfferWall:offer:0", "mouse");
    const tab = await opened.catch(() => {
      throw new Error("tapping the first offer opened no tab");
    });
    // The player comes back from the store's tab to the game's.
    await (await tab.page())?.close();
    await page.bringToFront();
    const asked = await page.evaluate(() => window.zooOpened);
    const address = asked[0]?.address ?? "";
    if (asked.length !== 1 || asked[0].name !== "_blank" || !/^https:\/\/[^/]+\/.*referrer=/.test(address)) {
      throw new Error(`the page opened ${JSON.stringify(asked)}`);
    }
    console.log(`offer opened in a new tab: ${address}`);
    await tap(page, "close", "mouse");
    await poll("the offer wall never closed", 10, async () => {
      const state = await query(page, "popup", "OfferWall");
      return { ok: state === "hidden", why: `the wall is ${state}` };
    });
  });
  await step("the analytics kept in the page rotate at their limit instead of growing", async () => {
    // A file a line short of the limit: the next event moves it aside as the one older file.
    const planted = await page.evaluate(() => {
      const file = `${Module.zooDataFolder}/analytics.jsonl`;
      const line = '{"utc":"2026-12-19T10:00:00.000Z","kind":"design","id":"Old"}\n';
      Module.FS.writeFile(file, line.repeat(Math.floor((1048576 - 8) / line.length)));
      return Module.FS.stat(file).size;
    });
    await tap(page, "more-boxes", "touch");
    await poll("the offer wall never opened", 10, async () => {
      const state = await query(page, "popup", "OfferWall");
      return { ok: state === "visible", why: `the wall is ${state}` };
    });
    await tap(page, "close", "mouse");
    const sizes = await page.evaluate(() => {
      const size = (name) => Module.FS.stat(`${Module.zooDataFolder}/${name}`).size;
      return { current: size("analytics.jsonl"), older: size("analytics.jsonl.1") };
    });
    if (sizes.older !== planted || !(sizes.current > 0 && sizes.current < 4096)) {
      throw new Error(`after ${planted} bytes and an event the files are ${JSON.stringify(sizes)}`);
    }
  });
  const frames = await step("measuring frames on the island view", async () => {
    const result = await call(page, "measureFrames", 5);
    if (!result.ok) throw new Error(result.why);
    const { frames, medianMs, p95Ms } = result.value ?? {};
    if (!(frames > 0 && Number.isFinite(medianMs) && Number.isFinite(p95Ms))) {
      throw new Error(`measureFrames(5) gave ${JSON.stringify(result.value)}`);
    }
    return result.value;
  });
  await step("the picture redrawn around what changed, frame after frame, is the frame drawn whole", async () => {
    const result = await call(page, "redrawnWhole");
    if (!result.ok) throw new Error(result.why);
    const { differing, pixels } = result.value;
    if (!(pixels > 0) || differing !== 0) throw new Error(`${differing} of ${pixels} pixels differ`);
  });
  await step("a browser without IndexedDB still plays, and says the progress is not kept", async () => {
    // A context of its own: beside the first page it would be a second tab, waiting for that one.
    const context = await browser.createBrowserContext();
    const bare = await context.newPage();
    try {
      bare.on("pageerror", (error) => faults.push(`a page error without IndexedDB: ${error.message}`));
      await bare.setViewport(landscape);
      await bare.evaluateOnNewDocument(() => Object.defineProperty(window, "indexedDB", { get: () => undefined }));
      await bare.goto(server.url, { waitUntil: "load" });
      await waitForStart(bare);
      await expectQuery(bare, ["boxes"], "30");
      const banner = await bare.$eval("#banner", (element) => (element.hidden ? "" : element.textContent));
      if (!/progress/.test(banner)) throw new Error(`the page says "${banner}"`);
    } finally {
      await context.close();
      await page.bringToFront();
    }
  });
  await oneTabAtATime(browser, server);
  await writesRefusedAreToldAndRetried(browser, server);
  await playsFromMemoryBesideAMuteIndexedDB(browser, server);
  fs.mkdirSync(options.out, { recursive: true });
  await toldAtOnceWithoutWebGL(browser, server, options);
  await loadingShowsProgress(browser, server, options);
  await playsOfflineAndTakesUpdates(browser, options);
  await uploadsAnalytics(browser, options);
  await step("the page draws what the desktop program draws (one scripted frame)", () =>
    drawsWhatTheWindowDraws(browser, server, options),
  );
  await step("a new game played by touch on a phone through island 0, then island 0 looked back at from island 1 to feed its zebras", async () => {
    const context = await browser.createBrowserContext();
    try {
      const phone = await context.newPage();
      phone.on("pageerror", (error) => faults.push(`a page error in the look back: ${error.message}`));
      await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
      await phone.goto(`${server.url}?scripted`, { waitUntil: "load" });
      await phone.waitForFunction(() => window.zooIsles, { timeout: 20_000 });
      await playByTouch(phone, lookBackScripts, 3);
    } finally {
      await context.close();
    }
  });
  for (const size of layoutSizes) {
    await step(`the layout report at ${size.name}`, async () => {
      const merged = mergeReports(size, [await measureInPage(browser, server.url, size)]);
      console.log(`layout: ${merged.line}${merged.misses.length ? ` (misses: ${merged.misses.join("; ")})` : ""}`);
      if (layoutMustHold && merged.misses.length) throw new Error(`the layout misses: ${merged.misses.join("; ")}`);
    });
  }
  for (const [name, viewport] of [["landscape", landscape], ["portrait", portrait]]) {
    const file = path.join(options.out, `${name}.png`);
    await step(`the ${name} screenshot (${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}x)`, () =>
      screenshot(page, viewport, file),
    );
    console.log(`screenshot: ${file}`);
  }

  const size = (bytes) => (bytes < 1e6 ? `${(bytes / 1e3).toFixed(1)} kB` : `${(bytes / 1e6).toFixed(1)} MB`);
  for (const file of files) console.log(`  ${file.name}: ${size(file.encoded)} as served, ${size(file.decoded)} unpacked`);
  const encoded = files.reduce((sum, file) => sum + file.encoded, 0);
  console.log(`first frame: ${Math.round(firstFrame)} ms (goal: 1500 ms)`);
  console.log(
    `median frame: ${frames.medianMs.toFixed(1)} ms at 1280x720 over 5 s on the island view (goal: 8 ms)` +
      ` [${frames.frames} frames, p95 ${frames.p95Ms.toFixed(1)} ms` +
      (frames.parts
        ? `; medians: game step ${frames.parts.stepMs} ms, draw lists ${frames.parts.buildMs} ms,` +
          ` drawing ${frames.parts.drawMs} ms of which ${frames.parts.submitMs} ms handing it to WebGL]`
        : "]"),
  );
  console.log(`download: ${(encoded / 1e6).toFixed(1)} MB compressed (goal: 6 MB)`);
}

const cleanup = [];
try {
  await run(parseArguments(process.argv.slice(2)), cleanup);
  console.log("browser test: passed");
} catch (error) {
  console.error(`browser test: FAILED ${error instanceof StepFailure ? `at ${error.message}` : `: ${error.stack}`}`);
  process.exitCode = 1;
} finally {
  for (const undo of cleanup.reverse()) {
    try {
      await undo();
    } catch (error) {
      console.error(`browser test: cleaning up: ${error.message}`);
    }
  }
}
