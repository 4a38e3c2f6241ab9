// The page server as a browser meets it: types, paths kept inside the root, gzip, caching, and its
// command line. Run: node --test web/test/serve.test.mjs
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import zlib from "node:zlib";
import { startServer } from "./server.mjs";

const serveScript = new URL("../serve.mjs", import.meta.url).pathname;
const wasm = Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
const data = Buffer.from("zoo ".repeat(5000));
// A build's file under its content hash, with the compressed twins the build writes beside it.
const hashedWasm = "zoo-isles.0123abcd89.wasm";
const program = Buffer.from("isles ".repeat(4000));

// The path is sent as written: no client-side clean-up of "..", as an attacker's request would be.
function get(url, requestPath, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    const request = http.request(new URL(url), { path: requestPath, headers, method }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on("error", reject);
    request.end();
  });
}

describe("web/serve.mjs", () => {
  let folder;
  let server;
  before(async () => {
    // page/ is served; page-secret/ shares its name's start, so a prefix check alone would let it out.
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "zoo-serve-"));
    const root = path.join(folder, "page");
    fs.mkdirSync(path.join(root, "sub"), { recursive: true });
    fs.mkdirSync(path.join(folder, "page-secret"));
    fs.writeFileSync(path.join(root, "index.html"), "<!doctype html><title>zoo</title>");
    fs.writeFileSync(path.join(root, "zoo-isles.wasm"), wasm);
    fs.writeFileSync(path.join(root, "zoo-isles.data"), data);
    fs.writeFileSync(path.join(root, "sub", "zoo-isles.js"), "console.log(1);");
    fs.writeFileSync(path.join(root, hashedWasm), program);
    fs.writeFileSync(path.join(root, `${hashedWasm}.br`), zlib.brotliCompressSync(program));
    fs.writeFileSync(path.join(root, `${hashedWasm}.gz`), zlib.gzipSync(program));
    fs.writeFileSync(path.join(root, "manifest.webmanifest"), "{}");
    fs.writeFileSync(path.join(folder, "secret.txt"), "secret");
    fs.writeFileSync(path.join(folder, "page-secret", "key.txt"), "secret");
    fs.symlinkSync(path.join(folder, "secret.txt"), path.join(root, "out.txt"));
    fs.symlinkSync(path.join(folder, "page-secret"), path.join(root, "out-folder"));
    fs.symlinkSync(path.join(root, "sub", "zoo-isles.js"), path.join(root, "in.js"));
    server = await startServer(root);
  });
  after(async () => {
    await server?.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  test("prints a loopback address on the port it was given (0: a free one)", () => {
    assert.match(server.url, /^http:\/\/127\.0\.0\.1:[1-9]\d*\/$/);
  });

  test("serves files with their types and no-cache", async () => {
    for (const [file, type] of [
      ["/", "text/html; charset=utf-8"],
      ["/index.html", "text/html; charset=utf-8"],
      ["/zoo-isles.wasm", "application/wasm"],
      ["/zoo-isles.data", "application/octet-stream"],
      ["/sub/zoo-isles.js", "text/javascript; charset=utf-8"],
      ["/in.js?v=2", "text/javascript; charset=utf-8"],
    ]) {
      const response = await get(server.url, file);
      assert.equal(response.status, 200, file);
      assert.equal(response.headers["content-type"], type, file);
      assert.equal(response.headers["cache-control"], "no-cache", file);
    }
  });

  test("keeps every request inside the root and lists no folder", async () => {
    for (const file of [
      "/../secret.txt",
      "/sub/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/sub/..%2f..%2fsecret.txt",
      "/%2E%2E%5Csecret.txt",
      "/out.txt",
      "/out-folder/key.txt",
      "/sub/",
      "/sub",
      "/index.html%00.wasm",
      "/%E0%A4%A",
      "/missing.js",
    ]) {
      const response = await get(server.url, file);
      assert.equal(response.status, 404, file);
      assert.doesNotMatch(response.body.toString(), /secret|zoo-isles/, file);
    }
  });

  test("gzips for a browser that accepts it, and only then", async () => {
    const plain = await get(server.url, "/zoo-isles.data");
    assert.equal(plain.headers["content-encoding"], undefined);
    assert.deepEqual(plain.body, data);
    const refused = await get(server.url, "/zoo-isles.data", { "accept-encoding": "gzip;q=0, deflate" });
    assert.equal(refused.headers["content-encoding"], undefined);
    for (const accepted of ["gzip", "br, gzip, deflate"]) {
      const packed = await get(server.url, "/zoo-isles.data", { "accept-encoding": accepted });
      assert.equal(packed.headers["content-encoding"], "gzip", accepted);
      assert.equal(Number(packed.headers["content-length"]), packed.body.length);
      assert.ok(packed.body.length < data.length / 10, "the body is really compressed");
      assert.deepEqual(zlib.gunzipSync(packed.body), data);
      assert.match(packed.headers.vary, /Accept-Encoding/);
    }
    const packedWasm = await get(server.url, "/zoo-isles.wasm", { "accept-encoding": "gzip" });
    assert.deepEqual(zlib.gunzipSync(packedWasm.body), wasm);
  });

  test("sends the build's compressed twin the browser accepts, brotli first", async () => {
    for (const [accepted, encoding, unpack] of [
      ["gzip, deflate, br", "br", zlib.brotliDecompressSync],
      ["br;q=0, gzip", "gzip", zlib.gunzipSync],
      ["identity", undefined, (body) => body],
    ]) {
      const response = await get(server.url, `/${hashedWasm}`, { "accept-encoding": accepted });
      assert.equal(response.status, 200, accepted);
      assert.equal(response.headers["content-encoding"], encoding, accepted);
      assert.equal(response.headers["content-type"], "application/wasm", accepted);
      assert.equal(Number(response.headers["content-length"]), response.body.length, accepted);
      assert.deepEqual(unpack(response.body), program, accepted);
      assert.match(response.headers.vary, /Accept-Encoding/, accepted);
    }
    const brotli = await get(server.url, `/${hashedWasm}`, { "accept-encoding": "br" });
    assert.deepEqual(brotli.body, fs.readFileSync(path.join(folder, "page", `${hashedWasm}.br`)), "the twin is sent as it is");
  });

  test("caches hashed names for a year and revalidates the rest", async () => {
    const hashed = await get(server.url, `/${hashedWasm}`);
    assert.equal(hashed.headers["cache-control"], "public, max-age=31536000, immutable");
    for (const file of ["/", "/zoo-isles.wasm", "/manifest.webmanifest"]) {
      assert.equal((await get(server.url, file)).headers["cache-control"], "no-cache", file);
    }
    const manifest = await get(server.url, "/manifest.webmanifest");
    assert.equal(manifest.headers["content-type"], "application/manifest+json; charset=utf-8");
  });

  test("--host 0.0.0.0 answers on this machine and prints where to open the page", async () => {
    const open = await startServer(path.join(folder, "page"), ["--host", "0.0.0.0"]);
    try {
      assert.equal((await get(open.url, "/index.html")).status, 200);
      const printed = open.output().match(/http:\/\/[^\s]+/g);
      assert.ok(printed.every((url) => /^http:\/\/[\d.]+:[1-9]\d*\/$/.test(url)), printed.join(" "));
    } finally {
      await open.stop();
    }
  });

  test("answers a revalidation of an unchanged file with 304, and refuses other methods", async () => {
    const first = await get(server.url, "/index.html");
    const again = await get(server.url, "/index.html", { "if-none-match": first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const head = await get(server.url, "/zoo-isles.wasm", {}, "HEAD");
    assert.equal(head.status, 200);
    assert.equal(head.headers["content-length"], String(wasm.length));
    const post = await get(server.url, "/index.html", {}, "POST");
    assert.equal(post.status, 405);
  });

  test("answers 500 for a file it can see but not open, and goes on serving", async (t) => {
    // Root reads past permissions; a write-only kernel setting is a file it can see but not open.
    let unreadable;
    if (process.getuid?.() !== 0) {
      const root = path.join(folder, "page");
      fs.writeFileSync(path.join(root, "locked.wasm"), wasm);
      fs.chmodSync(path.join(root, "locked.wasm"), 0);
      unreadable = { server, name: "locked.wasm", readable: "/index.html" };
    } else {
      const setting = "/proc/sys/vm/compact_memory";
      let opens = true;
      try {
        fs.closeSync(fs.openSync(setting, "r"));
      } catch {
        opens = !fs.existsSync(setting);
      }
      if (opens) return t.skip("no file here that root can see but not open");
      unreadable = { server: await startServer(path.dirname(setting)), name: path.basename(setting), own: true };
    }
    try {
      for (let i = 0; i < 2; ++i) {
        const reply = await get(unreadable.server.url, `/${unreadable.name}`);
        assert.equal(reply.status, 500);
      }
      const head = await get(unreadable.server.url, `/${unreadable.name}`, {}, "HEAD");
      assert.equal(head.status, 500);
      if (unreadable.readable) {
        assert.equal((await get(unreadable.server.url, unreadable.readable)).status, 200);
      }
    } finally {
      if (unreadable.own) await unreadable.server.stop();
    }
  });

  test("names what is wrong with its command line", async () => {
    for (const [args, message] of [
      [["--port", "http"], /--port wants a number/],
      [["--port", "70000"], /--port wants a number/],
      [["--root", path.join(folder, "none")], /no folder at .*none/],
      [["--root", path.join(folder, "secret.txt")], /no folder at/],
      [["--verbose"], /unknown argument "--verbose"/],
      [["--host"], /--host wants an address/],
      [["--host", "no.such.host.invalid"], /no\.such\.host\.invalid/],
    ]) {
      const run = promisify(execFile)(process.execPath, [serveScript, ...args]);
      const error = await run.then(() => assert.fail(`${args} was accepted`), (error) => error);
      assert.equal(error.code, 2, args.join(" "));
      assert.match(error.stderr, message);
    }
  });
});
