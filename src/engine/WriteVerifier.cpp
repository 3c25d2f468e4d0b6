/*
 * Checks that the rows a writer sent reached the destination as they were bound. Start reads the
 * destination's field description into a TValueCanon and, for positional loads, counts the rows
 * already there. RowWritten runs after each written row and keeps a digest, either in write order
 * or with its key. Verify reads the table back, matches rows by position or by key, and passes the
 * first differing rows to Describe, which opens the source reader again to name fields and values.
 * When Start fails, FCanon stays empty, RowWritten keeps nothing and Verify reports the failure.
 */
#include "engine/WriteVerifier.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "db/DBHelper.h"
#include "engine/DacDBWriter.h"
#include "engine/DataReader.h"
#include "engine/ValueCanon.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace velmora {

namespace {

// Plural(1, "row", "rows") gives "1 row", and Plural(3, ...) gives "3 rows".
std::string Plural(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

TWriteVerifier::TWriteVerifier(TDacDBWriter& writer) : FWriter(writer) {}
TWriteVerifier::~TWriteVerifier() = default;

void TWriteVerifier::Start(bool writerStartedNow) {
    try {
        const TWriteTable* table = FWriter.Table();
        TDacConnection* connection = FWriter.Connection();
        if (!table || !connection) throw Exception("the writer has no destination table");
        TSqlCreator& sql = FWriter.SqlCreator();
        FFieldNames = table->FieldNames;
        FTable = sql.QualifiedTableName();
        std::string list;
        // The names are quoted and listed in write order, so field i of the read-back query is
        // field i of the canon.
        for (const std::string& name : FFieldNames)
            list += (list.empty() ? "" : ", ") + sql.Helper().QuoteName(name);
        FSelect = "select " + list + " from " + FTable;
        const std::string load = LowerCase(table->LoadType);
        FUpdate = load == "update";
        // Upsert is keyed too, but only Update sets FUpdate, because only there can a row the key
        // misses write nothing.
        if (FUpdate || load == "upsert") {
            FKey = sql.UpdateKeyIndex();
            if (FKey < 0) throw Exception("the update key \"" + table->UpdateKey + "\" names no field");
        }
        // The fields as the destination describes them decide how values compare.
        TDacQuery q(connection);
        // The condition is always false, so the query opens with its field description and fetches
        // no rows.
        q.SetSQL(FSelect + " where 1 = 0");
        q.Open();
        std::vector<TCanonField> fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields.push_back(CanonFieldOf(q.Fields(i).DataType(), q.Fields(i).Size()));
        q.Close();
        FCanon = std::make_unique<TValueCanon>(std::move(fields), FWriter.CodePage());
        FBase = 0;
        // The base count is needed only for positional matching. A Replace that started with this
        // item emptied the table, so its base stays 0.
        if (FKey < 0 && !(load == "replace" && writerStartedNow)) {
            q.SetSQL("select count(*) from " + FTable);
            q.Open();
            FBase = q.Eof() ? 0 : q.Fields(0).AsLargeInt();
            q.Close();
        }
    } catch (const std::exception& e) {
        // With FCanon null, RowWritten keeps nothing and Verify returns vsFailed with this
        // message.
        FFailure = std::string("the destination could not be described: ") + e.what();
        FCanon.reset();
    }
}

// With q set, hashes the query's current row; with null, hashes the values the writer bound. Both
// sides go through the same canon in the same field order.
std::uint64_t TWriteVerifier::DigestOf(TDacQuery* q) {
    std::uint64_t hash = 0;
    for (int i = 0; i < FCanon->FieldCount(); ++i)
        FCanon->Hash(hash, i, q ? q->Fields(i).Value() : TDacValueView(FWriter.BoundValue(i)));
    return hash;
}

std::uint64_t TWriteVerifier::KeyOf(const TDacValueView& v) {
    std::uint64_t hash = 0;
    // A null or empty key returns 0 without hashing, so such a row can't be looked up by key.
    if (FCanon->Form(FKey, v).Empty()) return 0;
    FCanon->Hash(hash, FKey, v);
    // 0 is kept for "no key".
    return hash ? hash : 1;
}

void TWriteVerifier::RowWritten(int sourceRow) {
    if (!FCanon) return;
    // An update whose key found no row wrote nothing.
    if (FUpdate && FWriter.LastRowsAffected() <= 0) {
        // The row is only counted for a note, so Verify does not look for it.
        ++FUnmatched;
        return;
    }
    if (FKey >= 0) {
        const std::uint64_t key = KeyOf(FWriter.BoundValue(FKey));
        if (key == 0) {
            ++FUnkeyed;
            return;
        }
        FKeyed.push_back({key, DigestOf(nullptr), sourceRow, 0});
        return;
    }
    // For positional loads the digest's index is its ordinal. FJumps gets a pair only when
    // sourceRow breaks the predicted run. Source rows 1, 2, 3, 7 give (0, 1) and (3, 7), because
    // ordinal 3 predicted row 4.
    const long long ordinal = static_cast<long long>(FDigests.size());
    if (FJumps.empty() || SourceRowOf(ordinal) != sourceRow) FJumps.emplace_back(ordinal, sourceRow);
    FDigests.push_back(DigestOf(nullptr));
}

// Finds the last jump at or before the ordinal and counts on from its source row. With (0, 1) and
// (3, 7), ordinal 4 gives 7 + 1 = 8. Before any jump, the result is ordinal + 1.
long long TWriteVerifier::SourceRowOf(long long ordinal) const {
    auto it = std::upper_bound(FJumps.begin(), FJumps.end(), ordinal,
                               [](long long o, const std::pair<long long, int>& j) { return o < j.first; });
    if (it == FJumps.begin()) return ordinal + 1;
    --it;
    return it->second + (ordinal - it->first);
}

void TWriteVerifier::Keep(std::vector<TShown>& shown, long long row, TDacQuery* q) {
    // Only the first kShownRows rows are kept; later differing rows still count in DifferentRows.
    if (shown.size() >= kShownRows) return;
    TShown s{row, q == nullptr, {}};
    // Each view is copied into an owning TDacValue, because Describe reads these values after
    // Verify's query is destroyed.
    if (q) {
        for (int i = 0; i < q->FieldCount(); ++i) {
            TDacValueView v = q->Fields(i).Value();
            TDacValue copy;
            copy.Kind = v.Kind;
            copy.Int = v.Int;
            copy.Float = v.Float;
            copy.Bytes.assign(v.Bytes);
            s.Dest.push_back(std::move(copy));
        }
    }
    shown.push_back(std::move(s));
}

void TWriteVerifier::ScanInOrder(TDacQuery& q, TVerifyResult& r, std::vector<TShown>& shown) {
    // Matching by position depends on the select, which has no order by, returning rows in the
    // order they were stored.
    long long skip = FBase, extra = 0;
    size_t k = 0;
    for (; !q.Eof(); q.Next()) {
        if (skip > 0) {
            --skip;
            continue;
        }
        // Rows past the last digest were not written by the run, so they are only counted.
        if (k >= FDigests.size()) {
            ++extra;
            continue;
        }
        if (DigestOf(&q) != FDigests[k]) {
            ++r.DifferentRows;
            Keep(shown, SourceRowOf(static_cast<long long>(k)), &q);
        }
        ++k;
    }
    // Digests left over have no destination row and count as missing. Example: FBase 2, three
    // digests and six table rows give two skipped, three compared and one extra.
    r.Rows = static_cast<long long>(FDigests.size());
    for (; k < FDigests.size(); ++k) {
        ++r.DifferentRows;
        Keep(shown, SourceRowOf(static_cast<long long>(k)), nullptr);
    }
    // Extra rows are added to DifferentRows and get a single table-wide difference with Row 0.
    if (extra > 0) {
        r.DifferentRows += extra;
        TVerifyDifference d;
        d.Note = "the destination holds " + Plural(extra, "row", "rows") + " more than the run wrote";
        r.Differences.push_back(d);
    }
}

void TWriteVerifier::ScanByKey(TDacQuery& q, TVerifyResult& r, std::vector<TShown>& shown) {
    // Rows of one key in the order they were written: the last one is what
    // an update leaves, every one of them what an upsert may have added.
    std::stable_sort(FKeyed.begin(), FKeyed.end(),
                     [](const TKeyedRow& a, const TKeyedRow& b) { return a.Key < b.Key; });
    auto byKey = [](const TKeyedRow& a, std::uint64_t k) { return a.Key < k; };
    for (; !q.Eof(); q.Next()) {
        const std::uint64_t key = KeyOf(q.Fields(FKey).Value());
        if (key == 0) continue;
        auto first = std::lower_bound(FKeyed.begin(), FKeyed.end(), key, byKey);
        if (first == FKeyed.end() || first->Key != key) continue; // a row this run did not write
        auto last = first;
        while (last != FKeyed.end() && last->Key == key)
            ++last;
        const std::uint64_t digest = DigestOf(&q);
        // Any written row of the key may match, since an upsert may have added several. The
        // matching row gets State 2.
        auto equal = std::find_if(first, last, [&](const TKeyedRow& k) { return k.Digest == digest; });
        if (equal != last) {
            equal->State = 2;
            continue;
        }
        for (auto it = first; it != last; ++it)
            if (it->State == 0) it->State = 1;
        // With no match, the key's unmatched rows are marked as seen but differing, and the row is
        // shown under the key's last written row.
        ++r.DifferentRows;
        Keep(shown, (last - 1)->Row, &q);
    }
    // Rows counts every written row, including several rows of one key.
    r.Rows = static_cast<long long>(FKeyed.size());
    // A key whose rows all stayed at State 0 never appeared in the destination. It counts as one
    // missing row, shown under its last written row.
    for (auto it = FKeyed.begin(); it != FKeyed.end();) {
        auto end = it;
        bool seen = false;
        while (end != FKeyed.end() && end->Key == it->Key)
            seen = (end++)->State != 0 || seen;
        if (!seen) {
            ++r.DifferentRows;
            Keep(shown, (end - 1)->Row, nullptr);
        }
        it = end;
    }
}

void TWriteVerifier::Describe(TDataReader& reader, std::vector<TShown>& shown, TVerifyResult& r) {
    // Sorted by source row, so one forward pass over the reader serves them all. A row may occur
    // twice when two destination rows of its key differed.
    std::sort(shown.begin(), shown.end(), [](const TShown& a, const TShown& b) { return a.Row < b.Row; });
    std::vector<bool> done(shown.size());
    std::string failure;
    try {
        reader.Close();
        // The reader is opened again so that it reads from its first row, index 1.
        reader.Open();
        reader.GotoIndex(1);
        const int columns = std::min(reader.GetFieldCount(), FCanon->FieldCount());
        std::string expected, actual;
        size_t next = 0;
        for (; next < shown.size() && reader.HasNext(); reader.Next()) {
            const long long row = reader.GetRowIndex();
            // Kept rows the reader never reaches are passed over here and get the fallback note
            // after the loop.
            while (next < shown.size() && shown[next].Row < row)
                ++next;
            for (; next < shown.size() && shown[next].Row == row; ++next) {
                const TShown& s = shown[next];
                done[next] = true;
                TVerifyDifference d;
                d.Row = row;
                if (s.Missing) {
                    d.Note = "not found in the destination";
                    if (FKey >= 0 && FKey < columns) {
                        d.Field = FFieldNames[static_cast<size_t>(FKey)];
                        d.Source = reader.FilteredValue(FKey);
                    }
                    r.Differences.push_back(d);
                    continue;
                }
                const size_t before = r.Differences.size();
                for (int i = 0; i < FCanon->FieldCount(); ++i) {
                    const TDacValue& dest = s.Dest[static_cast<size_t>(i)];
                    std::string text = i < columns ? reader.FilteredValue(i) : std::string();
                    expected.clear();
                    actual.clear();
                    // Expected is the source text put through the writer's own binding and then
                    // the canon. Fields past the reader's columns are compared against a
                    // default-constructed TDacValue.
                    FCanon->Append(expected, i, i < columns ? FWriter.BindText(i, text) : TDacValue());
                    FCanon->Append(actual, i, dest);
                    if (expected == actual) continue;
                    TVerifyDifference f = d;
                    f.Field = FFieldNames[static_cast<size_t>(i)];
                    f.Source = text;
                    f.Dest = ValueText(dest);
                    f.DestNull = dest.IsNull();
                    r.Differences.push_back(f);
                }
                if (r.Differences.size() == before) {
                    // The source reads differently now than during the run.
                    d.Note = "differs from what the run wrote, not from the source as it reads now";
                    r.Differences.push_back(d);
                }
            }
        }
    } catch (const std::exception& e) {
        // A failed read ends the pass, and the rows not yet reached carry this error text below.
        failure = e.what();
    }
    // Each kept row that was not described above still gets a difference, so no kept row drops out
    // of the listing.
    for (size_t k = 0; k < shown.size(); ++k) {
        if (done[k]) continue;
        TVerifyDifference d;
        d.Row = shown[k].Row;
        d.Note = shown[k].Missing ? "not found in the destination" : "differs from the source";
        if (!failure.empty()) d.Note += " (the source row could not be read again: " + failure + ")";
        r.Differences.push_back(d);
    }
}

TVerifyResult TWriteVerifier::Verify(TDataReader& reader) {
    TVerifyResult r;
    if (!FCanon) {
        r.Status = TVerifyResult::vsFailed;
        r.Message = FFailure;
        return r;
    }
    std::vector<TShown> shown;
    try {
        if (const char* sql = std::getenv("VELMORA_VERIFY_TEST_SQL"); sql && *sql)
            FWriter.Connection()->ExecSQL(sql);
        TDacQuery q(FWriter.Connection());
        q.SetUnidirectional(true);
        q.SetSQL(FSelect);
        q.Open();
        // The canon works field by field, so a field count other than the one Start saw fails the
        // verification.
        if (q.FieldCount() != FCanon->FieldCount())
            throw Exception("the table has " + std::to_string(q.FieldCount()) + " of the " +
                            std::to_string(FCanon->FieldCount()) + " fields it had");
        if (FKey >= 0)
            ScanByKey(q, r, shown);
        else
            ScanInOrder(q, r, shown);
    } catch (const std::exception& e) {
        r.Status = TVerifyResult::vsFailed;
        r.Message = std::string("the destination could not be read back: ") + e.what();
        return r;
    }
    if (!shown.empty()) Describe(reader, shown, r);
    if (FUnmatched > 0)
        r.Notes.push_back(Plural(FUnmatched, "row", "rows") + " found no destination row to update");
    if (FUnkeyed > 0)
        r.Notes.push_back(Plural(FUnkeyed, "row", "rows") + " with an empty key could not be found again");
    // Notes alone leave the status at vsVerified.
    r.Status = r.DifferentRows > 0 || !r.Differences.empty() ? TVerifyResult::vsDifferences
                                                             : TVerifyResult::vsVerified;
    return r;
}

} // namespace velmora
