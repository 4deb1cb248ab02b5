// Validates a binary glTF file with the Khronos glTF validator; prints its summary, fails on any error
// or when the scene does not hold one draw call per glyph.
//   node validate-glb.mjs FILE GLYPHS
import { readFileSync } from 'node:fs';
import { validateBytes } from 'gltf-validator';

const [file, glyphs] = process.argv.slice(2);
const bytes = new Uint8Array(readFileSync(file));
const magic = String.fromCharCode(...bytes.subarray(0, 4));
const report = await validateBytes(bytes);
const { numErrors, numWarnings } = report.issues;
const info = report.info ?? {};
process.stdout.write(
  `magic ${magic}, version ${info.version}, ${numErrors} errors, ${numWarnings} warnings, ` +
    `${info.drawCallCount} draw calls, ${info.totalTriangleCount} triangles, ${info.materialCount} materials`,
);
for (const m of report.issues.messages.filter((m) => m.severity === 0))
  process.stdout.write(`\n${m.code} ${m.pointer ?? ''} ${m.message}`);
process.exit(magic === 'glTF' && numErrors === 0 && info.drawCallCount === Number(glyphs) ? 0 : 1);
