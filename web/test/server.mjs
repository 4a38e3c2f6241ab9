// Runs web/serve.mjs as its own process on a free port, as a player would run it.
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const serveScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../serve.mjs");

// Resolves to { url, output, stop } once the server prints its address; rejects with its own words if
// it exits before that.
export function startServer(root, extraArguments = []) {
  const child = spawn(process.execPath, [serveScript, "--port", "0", "--root", root, ...extraArguments], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  return new Promise((resolve, reject) => {
    const collect = (chunk) => {
      output += chunk;
      const address = output.match(/ at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (address) {
        const stop = () => new Promise((done) => {
          if (child.exitCode !== null || child.signalCode !== null) return done();
          child.once("exit", done);
          child.kill();
        });
        resolve({ url: address[1], output: () => output, stop });
      }
    };
    child.stdout.on("data", collect);
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("exit", (code) => reject(new Error(`the server exited (${code}) before listening: ${output.trim()}`)));
  });
}
