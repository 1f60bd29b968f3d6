// A release server for the update check of the end-to-end run: answers the manifest address
// and the release service address with one manifest, on 127.0.0.1 at a free port.
//
//   node release_server.mjs <port file> <request log> [version]
//
// The port is written to <port file> once the server listens; every request appends one line
// "<method> <path>" to <request log>, so the harness counts what the page asked.
import { appendFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";

const [portFile, requestLog, version = "9.9.0"] = process.argv.slice(2);
if (!portFile || !requestLog) {
  console.error(
    "usage: release_server.mjs <port file> <request log> [version]",
  );
  process.exit(2);
}
writeFileSync(requestLog, "");

const server = createServer((request, response) => {
  const path = new URL(request.url ?? "/", "http://127.0.0.1").pathname;
  appendFileSync(requestLog, `${request.method} ${path}\n`);
  if (path !== "/kestrane/latest.json" && path !== "/api/kestrane/release") {
    response.writeHead(404, { "Content-Type": "text/plain" });
    response.end("not found");
    return;
  }
  const origin = `http://127.0.0.1:${server.address().port}`;
  const manifest = {
    version,
    releasedAt: "2026-07-01T08:00:00Z",
    platforms: [
      {
        name: "Linux",
        files: [
          {
            url: `${origin}/files/kestrane-${version}.tar.gz`,
            label: "Linux archive",
          },
          {
            url: `${origin}/files/kestrane-${version}.deb`,
            label: `Kestrane Calculator ${version} (.deb)`,
            recommended: true,
          },
        ],
      },
    ],
  };
  response.writeHead(200, { "Content-Type": "application/json" });
  response.end(JSON.stringify(manifest));
});
server.listen(0, "127.0.0.1", () =>
  writeFileSync(portFile, String(server.address().port)),
);
// A harness that dies without stopping the server leaves no process behind for long.
setTimeout(() => process.exit(0), 10 * 60 * 1000).unref();
for (const signal of ["SIGTERM", "SIGINT"])
  process.on(signal, () => server.close(() => process.exit(0)));
