#!/usr/bin/env node
// Makes the page's folder from the linked program: the program, its wasm and its packed content get
// their content's hash in their names (so a host may cache them for ever), index.html and the service
// worker are written with those names, and every file that compresses gets a brotli and a gzip twin
// for the server to send as they are.
//   node web/make-page.mjs --program DIR --web DIR --out DIR
// DIR of --program holds zoo-isles.js, zoo-isles.wasm and zoo-isles.data as the linker wrote them.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const hashed = ["zoo-isles.js", "zoo-isles.wasm", "zoo-isles.data"];
// Copied under their own names and revalidated: what the browser installs the page with.
const named = ["manifest.webmanifest", "icons"];
// The game's licence and the notices of what the page ships (the fonts' licence asks for its notice
// with every copy), from the repository's root.
const notices = { "LICENSE": "LICENSE.txt", "THIRD-PARTY-NOTICES.txt": "THIRD-PARTY-NOTICES.txt" };
const compressible = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".svg", ".txt"]);

function fail(message) {
  console.error(`make-page: ${message}`);
  process.exit(1);
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i]?.replace(/^--/, "");
    if (!["program", "web", "out"].includes(name) || !argv[i + 1]) {
      fail(`unknown or empty argument "${argv[i]}" (usage: make-page.mjs --program DIR --web DIR --out DIR)`);
    }
    options[name] = path.resolve(argv[i + 1]);
  }
  for (const name of ["program", "web", "out"]) if (!options[name]) fail(`--${name} is missing`);
  return options;
}

function hashOf(bytes) {
  return crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 10);
}

function fillIn(template, marker, value, file) {
  const placeholder = `/*@${marker}@*/ null`;
  if (!template.includes(placeholder)) fail(`${file} has no ${placeholder} to fill in`);
  return template.replace(placeholder, JSON.stringify(value));
}

function filesUnder(folder, base = folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    return entry.isDirectory() ? filesUnder(file, base) : [path.relative(base, file)];
  });
}

function writeCompressed(file) {
  const bytes = fs.readFileSync(file);
  const brotli = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  fs.writeFileSync(`${file}.br`, brotli);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(bytes, { level: 9 }));
}

const options = parseArguments(process.argv.slice(2));
// The folder is the build's alone: what an older build left (its hashed names) goes.
fs.rmSync(options.out, { recursive: true, force: true });
fs.mkdirSync(options.out, { recursive: true });

const names = {};
const sizes = {};
for (const file of hashed) {
  const source = path.join(options.program, file);
  if (!fs.existsSync(source)) fail(`${source} is missing: link the program first`);
  const bytes = fs.readFileSync(source);
  const extension = path.extname(file);
  names[file] = `${path.basename(file, extension)}.${hashOf(bytes)}${extension}`;
  sizes[file] = bytes.length;
  fs.writeFileSync(path.join(options.out, names[file]), bytes);
}
for (const entry of named) {
  fs.cpSync(path.join(options.web, entry), path.join(options.out, entry), { recursive: true });
}
for (const [source, name] of Object.entries(notices)) {
  fs.copyFileSync(path.join(options.web, "..", source), path.join(options.out, name));
}

const entryTemplate = path.join(options.web, "index.html");
const index = fillIn(fs.readFileSync(entryTemplate, "utf8"), "PAGE_FILES", {
  js: names["zoo-isles.js"],
  wasm: { name: names["zoo-isles.wasm"], size: sizes["zoo-isles.wasm"] },
  data: { name: names["zoo-isles.data"], size: sizes["zoo-isles.data"] },
}, entryTemplate);
fs.writeFileSync(path.join(options.out, "index.html"), index);

// Everything the page needs to start with no network; the cache is named after all of it together,
// so any change makes a new worker that replaces the old cache.
const precached = ["./", ...filesUnder(options.out).filter((file) => file !== "index.html").sort()];
const everything = crypto.createHash("sha256");
for (const file of precached) everything.update(fs.readFileSync(path.join(options.out, file === "./" ? "index.html" : file)));
const buildHash = everything.digest("hex").slice(0, 10);
const workerTemplate = path.join(options.web, "service-worker.js");
fs.writeFileSync(path.join(options.out, "service-worker.js"),
  fillIn(fs.readFileSync(workerTemplate, "utf8"), "WORKER_FILES", { cache: `zoo-isles-${buildHash}`, files: precached }, workerTemplate));

for (const file of filesUnder(options.out)) {
  if (compressible.has(path.extname(file))) writeCompressed(path.join(options.out, file));
}
