// A static server for the built site on the loopback address, for trying the page and for the
// browser tests: node serve.mjs DIR [PORT] (0 or nothing: any free port), or startServer(dir).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.sf2': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
};
const Host = '127.0.0.1';

// Serves dir; resolves to the server and its base URL once it listens.
export function startServer(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': Types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((done) => {
    server.listen(port, Host, () => done({ server, url: `http://${Host}:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { url } = await startServer(process.argv[2] ?? 'site', Number(process.argv[3] ?? 0));
  console.log(`serving ${process.argv[2] ?? 'site'} at ${url} (Ctrl-C stops)`);
}
