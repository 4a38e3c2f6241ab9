// The page's font cut (web/subset-fonts.py) on copies of the content: it keeps what the texts and
// the sources draw, and a text the fonts cannot draw fails it, named by its file and field.
// Run: node --test web/test/subset-fonts.test.mjs
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const script = path.join(repository, "web/subset-fonts.py");
const fonts = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"].map((name) => path.join("/usr/share/fonts/truetype/dejavu", name));
// The script imports fontTools, so it runs in the Python that pyftsubset runs in, as the build runs it.
const [python, ...pythonArguments] = fs
  .readFileSync(execFileSync("sh", ["-c", "command -v pyftsubset"], { encoding: "utf8" }).trim(), "utf8")
  .split("\n")[0].replace(/^#!\s*/, "").trim().split(/\s+/);

function cut(content, sources, out) {
  const args = [...pythonArguments, script, "--content", content, "--sources", sources, "--out", out, ...fonts];
  return spawnSync(python, args, { encoding: "utf8" });
}

// The characters a cut font maps, read by fontTools.
function mapped(font) {
  const code = "import sys; from fontTools.ttLib import TTFont; print(' '.join(map(str, TTFont(sys.argv[1]).getBestCmap())))";
  return new Set(execFileSync(python, [...pythonArguments, "-c", code, font], { encoding: "utf8" }).trim().split(" ").map(Number));
}

describe("web/subset-fonts.py", () => {
  let folder;
  before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "zoo-subset-"));
    fs.mkdirSync(path.join(folder, "content"));
    fs.mkdirSync(path.join(folder, "src"));
    fs.writeFileSync(path.join(folder, "content/dialogue.json"), JSON.stringify({ lines: [{ text: "Café — 5×" }, { text: "\u266a" }] }));
    fs.writeFileSync(path.join(folder, "src/Mute.cpp"), 'const char* icon = "\\u2715"; // ±\n');
  });
  after(() => fs.rmSync(folder, { recursive: true, force: true }));

  test("keeps printable ASCII, the content's characters and the sources' (written out or escaped), and little else", () => {
    const out = path.join(folder, "cut");
    const run = cut(path.join(folder, "content"), path.join(folder, "src"), out);
    assert.equal(run.status, 0, run.stderr);
    for (const font of fonts) {
      const kept = mapped(path.join(out, path.basename(font)));
      for (const c of ["A", "~", "0", "é", "—", "×", "♪", "✕", "±"]) assert.ok(kept.has(c.codePointAt(0)), `${c} in ${font}`);
      assert.ok(!kept.has("Ж".codePointAt(0)), "a character nothing draws is dropped");
      assert.ok(fs.statSync(path.join(out, path.basename(font))).size < fs.statSync(font).size / 10, "the cut is small");
    }
  });

  test("fails on a text the fonts cannot draw, naming the file, the field and the character", () => {
    const content = path.join(folder, "content-cjk");
    fs.mkdirSync(content);
    fs.writeFileSync(path.join(content, "islands.json"), JSON.stringify({ islands: [{ name: "Isle" }, { name: "Isle 中" }] }));
    const run = cut(content, path.join(folder, "src"), path.join(folder, "cut-cjk"));
    assert.equal(run.status, 1);
    assert.match(run.stderr, /content-cjk\/islands\.json: islands\[1\]\.name: "中" \(U\+4E2D\) has no glyph in DejaVuSans\.ttf/);
  });
});
