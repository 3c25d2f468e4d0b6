#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf/io/DBFError.h"
#include "dbf/table/VirtualValue.h"

namespace velmora {

class TDBFDBase;
class TDBFIndexTree;

enum TIndexFileType { itNDX, itMDX, itCDX, itNTX };

// A column that gets a tag when an index file is created; Expression, when
// set, is the tag's key expression (a key joined from columns: FieldNo is
// then its first column).
struct TIndexFieldValue {
    int FieldNo = -1;
    std::string IndexName;
    std::string Expression;
};

// An index file whose bytes make no sense (found while reading it): the
// table goes on without it.
class EDBFIndexDamaged : public EDBFError {
public:
    using EDBFError::EDBFError;
};

// Comparisons a search condition can ask an index for.
enum TDBFCompareOp { coEqual, coGreater, coLess, coGreaterEqual, coLessEqual, coNotEqual, coOther };

// Base of the production index files. The base answers "no tags"; the MDX
// and CDX formats derive from it and register themselves with
// RegisterDBFIndexClass, so the table code does not depend on them.
class TDBFIndexFile {
public:
    TDBFIndexFile(TDBFDBase* parent, std::string fileName) : FDBF(parent), FFileName(std::move(fileName)) {}
    virtual ~TDBFIndexFile() = default;

    const std::string& FileName() const { return FFileName; }
    // The file as a tree of nodes (MDX, CDX); nullptr for a file without one.
    virtual TDBFIndexTree* Tree() { return nullptr; }

    // Called before every write to the file (see TDBFFileStream::SetBeforeWrite).
    virtual void SetBeforeWrite(std::function<void()> /*hook*/) {}
    virtual void Open() {}
    virtual void Close() {}
    virtual void ZapIndex() {}
    // Writes changes held in memory; the table calls it when it commits.
    virtual void Flush() {}
    virtual int GetIndexCount() const { return 0; }
    virtual std::string GetIndexName(int /*idxNo*/) const { return {}; }
    virtual int GetIndexNo(const std::string& name) const;
    virtual bool GetIndexIsValid(int /*idxNo*/) const { return false; }
    virtual bool GetIndexIsDescending(int /*idxNo*/) const { return false; }
    virtual bool GetIndexIsUnique(int /*idxNo*/) const { return false; }
    virtual bool GetIndexNullable(int /*idxNo*/) const { return false; }
    // Ascending, neither unique nor filtered: the only kind of tag this
    // program writes.
    virtual bool GetIndexIsPlain(int idxNo) const {
        return !GetIndexIsUnique(idxNo) && !GetIndexIsDescending(idxNo);
    }
    // A tag name (UTF-8) as GetIndexName gives it back once stored: upper
    // case, in the table's code page, cut to the file's name length.
    virtual std::string StoredTagName(const std::string& name) const { return name; }
    // The column a tag's key is built from (-1 when none: a key joined from
    // several columns, or an expression that cannot be evaluated).
    virtual int GetIndexKeyFieldNo(int /*idxNo*/) const { return -1; }
    // Plain column names used as tag expressions (sorted, unique).
    virtual void GetIndexFields(std::vector<std::string>& list) const { list.clear(); }
    virtual void AddIndex(int /*fieldNo*/, const std::string& /*indexName*/,
                          const std::string& /*expression*/) {}
    virtual void DeleteIndex(const std::string& /*indexName*/) {}
    // recNo is 1-based; key is exactly the tag's key length.
    virtual void Add(int /*idxNo*/, int /*recNo*/, const std::string& /*key*/) {}
    virtual void Delete(int /*idxNo*/, int /*recNo*/, const std::string& /*key*/) {}
    // Builds tag idxNo's key for a value of column fieldNo; false when the
    // file has no key format for it.
    virtual bool BuildKey(const TVirtualValue& /*value*/, int /*fieldNo*/, std::string& key, int /*idxNo*/) {
        key.clear();
        return false;
    }
    // The tags a file that cannot be opened (Open failed) still describes:
    // name and expression of each tag whose header can be read and whose
    // expression can be evaluated, as AddIndex takes them.
    virtual std::vector<TIndexFieldValue> TagDefinitions() { return {}; }
    // Record numbers (1-based, index order) that may satisfy "column op key";
    // may hold more than match, never fewer.
    virtual void FillCandidates(int /*idxNo*/, TDBFCompareOp /*op*/, const std::string& /*key*/,
                                std::vector<int>& list) {
        list.clear();
    }

protected:
    TDBFDBase* FDBF; // the owning table, not owned
    std::string FFileName;
};

// Makes an index file object: New true creates the file with one tag per
// field, New false opens the existing file (Open reads it).
using TDBFIndexClass = std::function<std::unique_ptr<TDBFIndexFile>(
    TDBFDBase* parent, const std::string& fileName, const std::vector<TIndexFieldValue>& fields, bool isNew)>;

void RegisterDBFIndexClass(TIndexFileType type, TDBFIndexClass factory);
// Registers the MDX and CDX classes; FindDBFIndexClass runs it once on first use.
void RegisterDBFIndexFormats();
// nullptr while no class of that type is registered.
const TDBFIndexClass* FindDBFIndexClass(TIndexFileType type);
// TagDefinitions of the damaged index file of a table (none when the file
// cannot even be opened).
std::vector<TIndexFieldValue> SalvageIndexTags(TIndexFileType type, const std::string& fileName,
                                               TDBFDBase& table);

} // namespace velmora
