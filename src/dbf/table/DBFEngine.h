#pragma once
// The engine API: what the SQL gateway, the tests and the benchmarks use to
// reach DBF tables. The full example is in README.md in this folder:
//   auto t = NewDBFTable(dfdBaseVII, folder, "ORDERS");
//   t->CreateTable(folder, "ORDERS", members);      // file written, table open
//   t->InsertRecord(values);                         // buffered until Commit/Close
//   auto r = OpenDBFTable(folder, "ORDERS");        // flavour from the file
// Text is UTF-8 in the program and the DBF code page in the file. Failures
// raise EDBFError (DBFError.h). A table object holds its files open with an
// exclusive lock; a second opener gets "File %s is in use".
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFDBase.h"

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
