import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const NODE_SH = join(import.meta.dirname, 'node.sh');

/** A stand-in `node` that answers --version with `version`. */
function stubNode(dir: string, version: string): void {
  mkdirSync(dir, { recursive: true });
  const file = join(dir, 'node');
  writeFileSync(file, `#!/bin/sh\n[ "$1" = --version ] && echo ${version}\n`);
  chmodSync(file, 0o755);
}

/**
 * The set-up's decision in a project folder of its own, with only the stand-ins on PATH: the Node.js on
 * PATH reports `onPath` (none when null), the project's own copy `local` (absent when null).
 */
function plan(onPath: string | null, local: string | null): string {
  const project = mkdtempSync(join(tmpdir(), 'velmora-node-'));
  const bin = join(project, 'stub-bin');
  mkdirSync(bin);
  if (onPath !== null) stubNode(bin, onPath);
  if (local !== null) stubNode(join(project, '.tools/node/bin'), local);
  const run = spawnSync('/bin/bash', ['--norc', '--noprofile', '-c', `source "${NODE_SH}" && node_plan`], {
    cwd: project,
    env: { PATH: bin, HOME: project },
    encoding: 'utf8',
  });
  expect(run.stderr).toBe('');
  return run.stdout.trim();
}

describe("set-up's Node.js check", () => {
  it.each([
    ['Debian 12 (18) and no copy of our own: install one', 'v18.19.0', null, 'install'],
    ['18 on PATH, our own copy installed: use it', 'v18.19.0', 'v22.24.0', 'local'],
    ['18 on PATH, our own copy too old as well: install again', 'v18.19.0', 'v18.19.0', 'install'],
    ['no Node.js at all: install', null, null, 'install'],
    ['a node that prints something else: install', 'node: cannot execute binary file', null, 'install'],
    ['20.19: the one on PATH', 'v20.19.0', null, 'path'],
    ['20.18: install', 'v20.18.3', null, 'install'],
    ['21: install', 'v21.7.3', null, 'install'],
    ['22.11: install', 'v22.11.0', null, 'install'],
    ['22.12: the one on PATH', 'v22.12.0', null, 'path'],
    ['24: the one on PATH, even beside our own copy', 'v24.1.0', 'v22.24.0', 'path'],
  ])('%s', (_name, onPath, local, want) => {
    expect(plan(onPath, local)).toBe(want);
  });
});
