// Times @mlightcad/libredwg-web (an independent DWG reader, run by node as
// a separate process, never linked or shipped) reading one drawing: the
// file's bytes to its objects (dwg_read_data) and to its typed model
// (convert), after the module is loaded. Prints "READ CONVERT" in seconds.
// Usage: node libredwg_time.mjs TOOLS_DIR DRAWING.dwg
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const [tools, drawing] = process.argv.slice(2);
const pkg = path.join(tools, 'node_modules', '@mlightcad', 'libredwg-web');
const entry = JSON.parse(fs.readFileSync(path.join(pkg, 'package.json'), 'utf8')).exports.import;
const { Dwg_File_Type, LibreDwg } = await import(pathToFileURL(path.join(pkg, entry)).href);
const libredwg = await LibreDwg.create(path.join(pkg, 'wasm') + '/');
const bytes = fs.readFileSync(drawing);
const t0 = process.hrtime.bigint();
const data = libredwg.dwg_read_data(bytes, Dwg_File_Type.DWG);
const t1 = process.hrtime.bigint();
libredwg.convert(data);
const t2 = process.hrtime.bigint();
process.stdout.write(`${Number(t1 - t0) / 1e9} ${Number(t2 - t1) / 1e9}\n`);
