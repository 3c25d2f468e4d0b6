// Prints every user table of an Access file as the independent reader
// mdb-reader reads it, one value a line:
//   table <TAB> row <TAB> column <TAB> kind:value
// kinds: null, bool (1/0), num (JavaScript's shortest text), int (BigInt),
// date (milliseconds since 1970), str and bin (hex of the UTF-8 or bytes).
//   node mdb_reader_dump.mjs <node_modules folder> <file> <password>
import { createRequire } from "module";
import { readFileSync } from "fs";
import { pathToFileURL } from "url";

const [modules, file, password] = process.argv.slice(2);
const entry = createRequire(modules + "/").resolve("mdb-reader");
const { default: MDBReader } = await import(pathToFileURL(entry).href);

const hex = (bytes) => Buffer.from(bytes).toString("hex");
function encode(v) {
    if (v === null || v === undefined) return "null";
    if (typeof v === "boolean") return "bool:" + (v ? 1 : 0);
    if (typeof v === "number") return "num:" + String(v);
    if (typeof v === "bigint") return "int:" + v.toString();
    if (v instanceof Date) return "date:" + v.getTime();
    if (Buffer.isBuffer(v)) return "bin:" + hex(v);
    return "str:" + hex(Buffer.from(String(v), "utf8"));
}

const reader = new MDBReader(readFileSync(file), { password });
const lines = [];
for (const name of reader.getTableNames()) {
    const table = reader.getTable(name);
    const columns = table.getColumnNames();
    table.getData().forEach((row, r) => {
        for (const c of columns) lines.push(`${name}\t${r}\t${c}\t${encode(row[c])}`);
    });
}
process.stdout.write(lines.join("\n") + "\n");
