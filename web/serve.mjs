#!/usr/bin/env node
// Serves the browser build's page folder, to this machine only unless --host says otherwise:
//   node web/serve.mjs [--port N] [--root DIR] [--host ADDR]
// Port 0 takes any free port; the addresses to open are printed either way (--host 0.0.0.0 lists this
// machine's network addresses, for a phone on the same network). Node's standard library only, so a
// player needs nothing but Node to run the page.
import { promises as fs } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

// The wasm type matters most: without it the browser refuses to compile the module while it streams.
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json; charset=utf-8",
  ".webmanifest": "application/manifest+json; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
  ".map": "application/json; charset=utf-8",
};
// Pictures are compressed already; gzip would only cost time.
const stored = new Set([".png", ".jpg", ".ico"]);
// A name with its content's hash (zoo-isles.3f2a9c1d4e.wasm) never changes its bytes: cached for a year.
const hashedName = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;
const forever = "public, max-age=31536000, immutable";

function fail(message) {
  console.error(`serve: ${message}`);
  process.exit(2);
}

function parseArguments(argv) {
  const options = { port: 8080, root: path.join(repository, "build/web/page"), host: "127.0.0.1" };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    if (argv[i] === "--port") {
      if (!/^\d+$/.test(value ?? "") || Number(value) > 65535) {
        fail(`--port wants a number from 0 to 65535, not "${value ?? ""}"`);
      }
      options.port = Number(value);
    } else if (argv[i] === "--host") {
      if (!value || value.startsWith("-")) fail("--host wants an address to listen on, such as 0.0.0.0");
      options.host = value;
    } else if (argv[i] === "--root") {
      if (!value) fail("--root wants a folder");
      options.root = path.resolve(value);
    } else {
      fail(`unknown argument "${argv[i]}" (usage: node web/serve.mjs [--port N] [--root DIR] [--host ADDR])`);
    }
    i++;
  }
  return options;
}

// The file a request path names, or null when it names nothing servable: a ".." segment (encoded or
// not), a NUL, a folder, or a link that leads out of the root.
async function resolveFile(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes("\0") || decoded.split(/[/\\]/).includes("..")) return null;
  if (decoded.endsWith("/")) decoded += "index.html";
  try {
    const real = await fs.realpath(path.join(root, decoded));
    if (!real.startsWith(root + path.sep)) return null;
    const stat = await fs.stat(real);
    return stat.isFile() ? { file: real, stat } : null;
  } catch {
    return null;
  }
}

function accepts(header = "", encoding) {
  return header.split(",").some((part) => {
    const [name, ...params] = part.trim().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return name.trim().toLowerCase() === encoding && !(q && Number(q.slice(2)) === 0);
  });
}

// The compressed twin the build wrote beside the file (file.br, file.gz) that the browser accepts,
// brotli first, or null.
async function precompressed(file, acceptEncoding) {
  for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
    if (!accepts(acceptEncoding, encoding)) continue;
    try {
      const body = await fs.readFile(file + suffix);
      return { encoding, body };
    } catch {
      // None written for this file: the next encoding, or gzip made here.
    }
  }
  return null;
}

// Compressed bodies are kept per file version, so a reload does not pay for gzip again.
const gzipped = new Map();
async function gzipOf(file, stat) {
  const key = `${stat.mtimeMs}:${stat.size}`;
  const cached = gzipped.get(file);
  if (cached?.key === key) return cached.body;
  const body = zlib.gzipSync(await fs.readFile(file));
  gzipped.set(file, { key, body });
  return body;
}

async function handle(root, request, response) {
  const reply = (status, text) => {
    response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-cache" });
    response.end(request.method === "HEAD" ? undefined : `${text}\n`);
  };
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.setHeader("Allow", "GET, HEAD");
    return reply(405, "only GET and HEAD");
  }
  const found = await resolveFile(root, request.url.split("?")[0]);
  if (!found) return reply(404, "not found");

  const { file, stat } = found;
  const extension = path.extname(file).toLowerCase();
  const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
  const headers = {
    "Content-Type": types[extension] ?? "application/octet-stream",
    "Cache-Control": hashedName.test(path.basename(file)) ? forever : "no-cache",
    ETag: tag,
    Vary: "Accept-Encoding",
  };
  if (request.headers["if-none-match"] === tag) {
    response.writeHead(304, headers);
    return response.end();
  }
  const twin = stored.has(extension) ? null : await precompressed(file, request.headers["accept-encoding"]);
  if (twin) {
    response.writeHead(200, { ...headers, "Content-Encoding": twin.encoding, "Content-Length": twin.body.length });
    return response.end(request.method === "HEAD" ? undefined : twin.body);
  }
  if (!stored.has(extension) && accepts(request.headers["accept-encoding"], "gzip")) {
    const body = await gzipOf(file, stat);
    response.writeHead(200, { ...headers, "Content-Encoding": "gzip", "Content-Length": body.length });
    return response.end(request.method === "HEAD" ? undefined : body);
  }
  // Opened before the answer starts: a file that can be seen but not read (its permissions, a
  // special file) is this request's 500, not the server's end.
  let opened;
  try {
    opened = await fs.open(file, "r");
  } catch (error) {
    console.error(`serve: ${request.url}: ${error.message}`);
    return reply(500, "this file cannot be read");
  }
  response.writeHead(200, { ...headers, "Content-Length": stat.size });
  if (request.method === "HEAD") {
    await opened.close();
    return response.end();
  }
  const stream = opened.createReadStream();
  stream.on("error", (error) => {
    console.error(`serve: ${request.url}: ${error.message}`);
    response.destroy();
  });
  stream.pipe(response);
}

const options = parseArguments(process.argv.slice(2));
let root;
try {
  root = await fs.realpath(options.root);
  if (!(await fs.stat(root)).isDirectory()) throw new Error();
} catch {
  fail(`no folder at ${options.root} (build the page with: cmake --preset web && cmake --build --preset web)`);
}

const server = http.createServer((request, response) => {
  handle(root, request, response).catch((error) => {
    console.error(`serve: ${request.url}: ${error.message}`);
    if (!response.headersSent) response.writeHead(500);
    response.end();
  });
});
server.on("error", (error) => fail(error.message));
// The addresses a browser opens: the one listened on, or this machine's own ones for an address that
// stands for all of them.
function addressesToOpen(host, port) {
  const all = host === "0.0.0.0" || host === "::";
  const hosts = all
    ? Object.values(os.networkInterfaces()).flat()
        .filter((entry) => entry && (entry.family === "IPv4" || entry.family === 4 || host === "::"))
        .map((entry) => entry.address)
    : [host];
  return hosts.map((address) => `http://${address.includes(":") ? `[${address}]` : address}:${port}/`);
}

server.listen(options.port, options.host, () => {
  const [first, ...others] = addressesToOpen(options.host, server.address().port);
  console.log(`serving ${root} at ${first}`);
  for (const other of others) console.log(`  also at ${other}`);
  if (options.host !== "127.0.0.1" && options.host !== "localhost") {
    console.log("  (a phone opens the game there; its offline play needs HTTPS, which this server does not give)");
  }
});
