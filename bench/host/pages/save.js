/* global performance */
// Saves 10 MiB through the bridge three times; each time is reported from just before the invoke
// (the bytes already a list, as the page's saveFile hands them over) to its answer.
const host = window.velmoraHost;
const bytes = new Uint8Array(10 * 1024 * 1024);
let x = 12345;
for (let i = 0; i < bytes.length; i++) {
  x = (x * 1103515245 + 12345) >>> 0;
  bytes[i] = x >>> 24;
}
const data = Array.from(bytes);
for (let run = 0; run < 3; run++) {
  const start = performance.now();
  await host.invoke('save_download', { name: 'bench.bin', data });
  await host.invoke('bench_mark', { name: 'save', value: performance.now() - start });
}
