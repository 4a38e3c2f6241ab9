// An analytics collector on the loopback for the page's uploads: it answers the CORS preflight (the
// page is served from another port), unpacks gzip bodies, and fails the first batches it is told to.
import http from "node:http";
import zlib from "node:zlib";

// Resolves to { url, requests, stop }; each request is { via: "fetch" | "beacon", status, events }.
export function startReceiver({ failFirst = 1 } = {}) {
  const requests = [];
  let failures = failFirst;
  const server = http.createServer((request, response) => {
    const origin = request.headers.origin;
    if (origin) {
      response.setHeader("Access-Control-Allow-Origin", origin);
      response.setHeader("Access-Control-Allow-Credentials", "true");
      response.setHeader("Vary", "Origin");
    }
    if (request.method === "OPTIONS") {
      response.setHeader("Access-Control-Allow-Methods", "POST");
      response.setHeader("Access-Control-Allow-Headers", "Content-Type, Content-Encoding");
      response.writeHead(204).end();
      return;
    }
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      let body = Buffer.concat(chunks);
      try {
        if (request.headers["content-encoding"] === "gzip") body = zlib.gunzipSync(body);
      } catch {
        response.writeHead(400).end();
        return;
      }
      const status = request.method !== "POST" ? 405 : failures > 0 ? 500 : 200;
      if (status === 500) failures -= 1;
      const text = body.toString("utf8");
      requests.push({
        via: String(request.headers["content-type"]).startsWith("text/plain") ? "beacon" : "fetch",
        encoding: request.headers["content-encoding"] ?? "",
        status,
        events: text.split("\n").filter(Boolean).map((line) => JSON.parse(line)),
      });
      response.writeHead(status).end();
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      const stop = () => new Promise((done) => server.close(done));
      server.closeAllConnections?.();
      resolve({ url: `http://127.0.0.1:${server.address().port}/events`, requests, stop });
    });
  });
}
