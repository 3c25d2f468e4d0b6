#pragma once
// The engine API: what the SQL gateway, the tests and the benchmarks use to
// reach DBF tables.
//
//   TTableMembers m;
//   m.Add("NAME", "CHAR", 10).Add("AMOUNT", "NUMERIC", 10, 2).Add("NOTES", "MEMO");
//   auto t = NewDBFTable(dfdBaseVII, "/data", "ORDERS");
//   t->CreateTable("/data", "ORDERS", m);          // writes ORDERS.DBF (+ .DBT), stays open
//   t->InsertRecord({TVirtualValue::FromText("Smith"), TVirtualValue::Float(12.5),
//                    TVirtualValue::FromText("Hello")});
//   t->Commit();                                    // buffered records and header on disk
//   t->Close();                                     // also commits
//
//   auto r = OpenDBFTable("/data", "ORDERS");       // flavour from the file's first byte
//   for (r->First(); !r->Eof(); r->Next()) {
//       r->ReadRecord();
//       if (r->GetRecordDeleted()) continue;
//       std::string name = r->GetFieldValue(0).AsText();
//   }
//
// Values go in as TVirtualValue (null, integer, float, text, blob, boolean,
// date, date-time, currency) and come back the same way. Text is UTF-8; the
// table converts it to the DBF code page (DbfCodePage(), recorded in the
// header's language-driver byte) on write and back on read. Failures raise
// EDBFError (DBFError.h) with a message naming the file or field.
// A table object holds its files open with an exclusive lock; a second
// opener gets "File %s is in use".
#include "dbf/table/DBFDBase.h"
#include "dbf/io/DBFError.h"

#include <memory>
#include <string>

namespace velmora {

// A table object of the given flavour for Database/TableName (".DBF" added
// when the name has no extension). Nothing is opened.
std::unique_ptr<TDBFDBase> NewDBFTable(TDBFFormat format, const std::string& database,
                                       const std::string& tableName);
// The flavour of an existing table file from its first byte; `fallback` when
// the file does not exist. "Error: FileStream.Size %d, readed %d" when fewer
// than 32 bytes can be read.
TDBFFormat DetectDBFFormat(const std::string& fileName, TDBFFormat fallback);
// Opens an existing table with the class of its flavour.
std::unique_ptr<TDBFDBase> OpenDBFTable(const std::string& database, const std::string& tableName);
// Full path of a table file: database + "/" + name (+ ".DBF").
std::string DBFTablePath(const std::string& database, const std::string& tableName);

} // namespace velmora
