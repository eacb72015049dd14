// Prints the entries of the dictionaries the named object dictionary
// holds, as @mlightcad/libredwg-web (an independent DWG reader, run as a
// separate process for the tests, never linked or shipped) finds them, one
// a line: "entry DICTIONARY KEY HANDLE"; after an entry whose object owns
// an extension dictionary, each extended record that names, with its data:
// "extension HANDLE KEY RECORD code=value|code=value…".
// Usage: node libredwg_dictionaries.mjs TOOLS_DIR DRAWING.dwg
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const [tools, drawing] = process.argv.slice(2);
const pkg = path.join(tools, 'node_modules', '@mlightcad', 'libredwg-web');
const entry = JSON.parse(fs.readFileSync(path.join(pkg, 'package.json'), 'utf8')).exports.import;
const { Dwg_File_Type, LibreDwg } = await import(pathToFileURL(path.join(pkg, entry)).href);
const libredwg = await LibreDwg.create(path.join(pkg, 'wasm') + '/');
const db = libredwg.convert(libredwg.dwg_read_data(fs.readFileSync(drawing), Dwg_File_Type.DWG));

const dictionaries = new Map((db.objects.DICTIONARY || []).map((d) => [d.handle, d]));
const extensions = new Map((db.objects.DICTIONARY || []).map((d) => [d.ownerHandle, d]));
const records = new Map((db.objects.XRECORD || []).map((x) => [x.handle, x]));
const root = (db.objects.DICTIONARY || []).find((d) => d.ownerHandle === '0');
const out = [];
for (const [name, handle] of Object.entries((root && root.entries) || {})) {
  const d = dictionaries.get(handle);
  for (const [key, h] of Object.entries((d && d.entries) || {})) {
    out.push(`entry ${name} ${key} ${h}`);
    const x = h !== handle ? extensions.get(h) : undefined;
    for (const [recordKey, r] of Object.entries((x && x.entries) || {})) {
      const record = records.get(r);
      if (!record) continue;
      const data = (record.data || []).map((g) => `${g.code}=${JSON.stringify(g.value)}`).join('|');
      out.push(`extension ${h} ${recordKey} ${r} ${data}`);
    }
  }
}
process.stdout.write(out.join('\n') + '\n');
