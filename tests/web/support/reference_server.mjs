// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's server on a loopback port, on SQLite in a folder of the test's,
// started as the server's own end-to-end tests start it, and its admin
// commands on the same data.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const binary = process.env.BRIND_SERVER_BINARY;

export async function startServer(allowOrigin) {
  if (!binary) throw new Error('BRIND_SERVER_BINARY is not set: run the tests through tests/web/run');
  const data = mkdtempSync(join(tmpdir(), 'brind-web-server-'));
  const child = spawn(binary, ['serve', '--port', '0', '--data', data, '--allow-origin', allowOrigin],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /listening on (http:\/\/\S+)/.exec(out);
      if (found) resolve(found[1]);
    });
    child.on('exit', (code) => reject(new Error(`the server stopped (${code}): ${log}`)));
  });
  const admin = async (...args) => {
    const { stdout } = await promisify(execFile)(binary, [...args, '--data', data]);
    return stdout;
  };
  const stop = async () => {
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    }
    rmSync(data, { recursive: true, force: true });
  };
  return { url, admin, stop, log: () => log };
}

// What points the game at the server, as the desktop's environment does.
export const serverEnvironment = (server) => ({
  BRIND_GATEWAY_URL: server.url,
  BRIND_ADCONFIG_URL: server.url,
});
