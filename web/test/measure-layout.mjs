#!/usr/bin/env node
// scripts/measure-layout: the layout report at every size of the table (or those named), a line
// each; exits 1 when a size misses a rule. See the README.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { measureInPage, measureOnDesktop, mergeReports, parseSize, tableSizes } from "./layout.mjs";
import { launchBrowser } from "./browser.mjs";
import { startServer } from "./server.mjs";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const usage = "usage: measure-layout [--verbose] [--desktop-only | --page-only] [--program ZOO_ISLES] [--page DIR] [WxH@S ...]";

function parseArguments(argv) {
  const options = { verbose: false, desktop: true, page: true, program: null, pageDir: path.join(repository, "build/web/page"), sizes: [] };
  for (let i = 0; i < argv.length; i++) {
    const argument = argv[i];
    if (argument === "--verbose") options.verbose = true;
    else if (argument === "--desktop-only") options.page = false;
    else if (argument === "--page-only") options.desktop = false;
    else if (argument === "--program" || argument === "--page") {
      if (!argv[i + 1]) throw new Error(`${argument} wants a path\n${usage}`);
      options[argument === "--program" ? "program" : "pageDir"] = path.resolve(argv[++i]);
    } else if (argument.startsWith("-")) throw new Error(`unknown option "${argument}"\n${usage}`);
    else options.sizes.push(parseSize(argument));
  }
  if (!options.desktop && !options.page) throw new Error(`--desktop-only and --page-only exclude each other\n${usage}`);
  if (options.sizes.length === 0) options.sizes = tableSizes;
  if (options.desktop) {
    options.program ??= ["release", "ci", "dev", "developer"]
      .map((preset) => path.join(repository, "build", preset, "src/app/zoo-isles"))
      .find((program) => fs.existsSync(program));
    if (!options.program || !fs.existsSync(options.program)) {
      throw new Error("no zoo-isles built (cmake --preset release && cmake --build --preset release), or pass --page-only");
    }
  }
  if (options.page && !fs.existsSync(path.join(options.pageDir, "index.html"))) {
    throw new Error(`no page at ${options.pageDir} (cmake --preset web && cmake --build --preset web), or pass --desktop-only`);
  }
  return options;
}


async function main() {
  const options = parseArguments(process.argv.slice(2));
  let server = null;
  let browser = null;
  let missed = 0;
  try {
    if (options.page) {
      server = await startServer(options.pageDir);
      browser = await launchBrowser("layout-browser", { protocolTimeout: 600_000 });
    }
    for (const size of options.sizes) {
      const reports = [];
      if (options.desktop) reports.push(measureOnDesktop(options.program, size));
      if (options.page) reports.push(await measureInPage(browser.browser, server.url, size));
      const merged = mergeReports(size, reports);
      console.log(merged.line);
      if (merged.misses.length) {
        missed += 1;
        console.log(`  misses: ${merged.misses.join("; ")}`);
      }
      if (options.verbose) for (const offender of merged.offenders) console.log(`  ${offender}`);
    }
  } finally {
    await browser?.close();
    await server?.stop();
  }
  if (missed) {
    console.log(`measure-layout: ${missed} of ${options.sizes.length} sizes miss the layout's rules`);
    process.exitCode = 1;
  }
}

main().catch((error) => {
  console.error(`measure-layout: ${error.message}`);
  process.exitCode = 2;
});
