/*
 * Implements a source whose rows come from one SQL query. TSourceQueryOptions holds the SQL text
 * and stores it under the key "Sql" with its line breaks encoded. TQuerySourceOptions owns one of
 * these and layers it over the base source options, saving and loading the base part first and
 * then the query part in the same section. The emptiness check, the fetch of the table structure
 * and the reader all use ReaderSql, so each sees the same statement.
 */
#include "session/QuerySourceOptions.h"

#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "platform/Exception.h"
#include "session/SessionSides.h"
#include "session/SessionText.h"
#include "session/StartupSettings.h"

namespace velmora {

void TSourceQueryOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    // Line breaks become "{<br>}" so the value stays on one line of the session file; LoadFromFile
    // turns them back into CR LF.
    TSessionKeys(fileName, section).Write("Sql", EncodeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    Sql = DecodeLineBreaks(TSessionKeys(fileName, section).Read("Sql"));
}

bool TSourceQueryOptions::SameAs(const TDataConvertModel& other) const {
    // Only the SQL text takes part in this comparison.
    return Sql == SameClass(*this, other).Sql;
}

TQuerySourceOptions::TQuerySourceOptions() : FQueryOptions(std::make_unique<TSourceQueryOptions>()) {}

TQuerySourceOptions::~TQuerySourceOptions() = default;

void TQuerySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::SaveToFile(fileName, section);
    FQueryOptions->SaveToFile(fileName, section);
}

void TQuerySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TSourceOptions::LoadFromFile(fileName, section);
    FQueryOptions->LoadFromFile(fileName, section);
}

bool TQuerySourceOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = SameClass(*this, other);
    // The query text and the base options must both match.
    return FQueryOptions->SameAs(*o.FQueryOptions) && TSourceOptions::SameAs(other);
}

std::unique_ptr<TDBReader> TQuerySourceOptions::CreateReader() {
    // The reader comes from the source side's convert factory, which raises when there is no
    // source database; the start-up read-buffer setting is passed along.
    return RequireConvertFactory(TSide::Source).NewReader<TDBReader>(TStartupSettings::ReadBuffer());
}

std::string TQuerySourceOptions::ReaderSql() const {
    std::string sql = Trim(FQueryOptions->Sql);
    // Trimming runs first, then at most one trailing ";" is dropped: "select 1;;" gives "select
    // 1;".
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    return sql;
}

void TQuerySourceOptions::RequireSource() const {
    // The check uses ReaderSql, so a text of only blanks or a lone ";" also counts as empty.
    if (ReaderSql().empty()) throw Exception("The session selects no source rows: \"Sql\" is empty.");
}

std::string TQuerySourceOptions::FailureContext() const {
    return "Running the source query on " + DatabasePlaceOf(TSide::Source) + " failed:";
}

void TQuerySourceOptions::ConfigReader() {
    TDBReader* r = Reader();
    // A query reader has no schema or table, so both are cleared and the reader gets its rows from
    // the SQL alone.
    r->SourceType = "Query";
    r->SchemaName.clear();
    r->TableName.clear();
    r->Sql = ReaderSql();
}

void TQuerySourceOptions::BuildTableStructure() {
    TDBObjectFactory* factory = DBFactoryOf(TSide::Source);
    if (!factory) throw Exception("There is no source database.");
    // The structure is cleared and bound to the source factory before the query's field names and
    // types are fetched, and only then narrowed to the selected columns.
    FTableStruct->Clear();
    FTableStruct->SetFactory(factory);
    FTableStruct->FetchFieldNamesAndTypes(ReaderSql());
    RestrictStructureToSelection();
}

std::string TQuerySourceOptions::GetDescription() const {
    return TSourceOptions::GetDescription() + FieldKindsText();
}

std::string TQuerySourceOptions::GetSourceName() const {
    // Lengths count characters, not the bytes of their UTF-8 form.
    const std::string& sql = FQueryOptions->Sql;
    size_t chars = 0, cut = sql.size();
    for (size_t i = 0; i < sql.size(); ++i) {
        // Continuation bytes (10xxxxxx) are skipped so each UTF-8 character is counted once; cut
        // keeps the byte offset where the 81st character starts.
        if ((static_cast<unsigned char>(sql[i]) & 0xC0) == 0x80) continue;
        if (chars == 80) cut = i;
        ++chars;
    }
    // A 90-character query gives its first 80 characters plus " ..."; an 84-character query is
    // returned whole.
    return chars < 85 ? sql : sql.substr(0, cut) + " ...";
}

void TQuerySourceOptions::SetItemName(const std::string& /*name*/) {
    throw Exception("TQuerySourceOptions.SetItemName: a query source is never part of a set.");
}

} // namespace velmora
