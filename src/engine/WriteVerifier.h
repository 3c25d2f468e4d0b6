#pragma once
// Verification of the rows an item wrote (verify=1). While the rows go out,
// each written row leaves a 64-bit digest of the values the writer bound, in
// the form the destination fields keep them (TValueCanon); after the item
// the destination's rows are read back through its provider, brought to the
// same form and compared. Rows of Append and Replace are the live rows after
// those the table held when the item started, in order; rows of Update and
// Upsert are found again by the update key. Only the first rows that differ
// are read again from the source, to name their fields and values.
// Memory per written row: 8 bytes (24 for Update and Upsert).
//
//   std::unique_ptr<TWriteVerifier> v = writer.NewVerifier();  // the writer has started
//   v->Start(true);
//   ... after each row the writer took: v->RowWritten(index of that row in the reader);
//   TVerifyResult r = v->Verify(reader);   // after the item's rows are in the destination
//
// Tests plant a difference with VELMORA_VERIFY_TEST_SQL: a statement run on
// the destination just before the rows are read back.
#include "engine/VerifyResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TDacDBWriter;
class TDacQuery;
class TDataReader;
class TValueCanon;
struct TDacValue;
struct TDacValueView;

class TWriteVerifier {
public:
    explicit TWriteVerifier(TDacDBWriter& writer);
    ~TWriteVerifier();
    TWriteVerifier(const TWriteVerifier&) = delete;
    TWriteVerifier& operator=(const TWriteVerifier&) = delete;

    // Reads the destination's description and, for Append and Replace, the
    // rows the table holds; `writerStartedNow`: the writer started with this
    // item, so a Replace left none. A failure is kept for Verify to report.
    void Start(bool writerStartedNow);
    // The writer took the current row: its digest is kept.
    void RowWritten(int sourceRow);
    // Reads the rows back and compares them; `reader` (the item's reader) is
    // opened again only when rows differ.
    TVerifyResult Verify(TDataReader& reader);

    // Rows whose differences are listed.
    static constexpr size_t kShownRows = 10;

private:
    struct TKeyedRow {
        std::uint64_t Key, Digest;
        int Row;
        std::uint8_t State; // 0: not seen in the destination, 1: seen, differing, 2: found equal
    };
    struct TShown {
        long long Row;
        bool Missing;
        std::vector<TDacValue> Dest;
    };
    // The row's digest: of the query's current row, or of the row the writer bound.
    std::uint64_t DigestOf(TDacQuery* q);
    // The digest of an update key's value; 0 for an empty key.
    std::uint64_t KeyOf(const TDacValueView& v);
    long long SourceRowOf(long long ordinal) const;
    void Keep(std::vector<TShown>& shown, long long row, TDacQuery* q);
    void ScanInOrder(TDacQuery& q, TVerifyResult& r, std::vector<TShown>& shown);
    void ScanByKey(TDacQuery& q, TVerifyResult& r, std::vector<TShown>& shown);
    // The differing fields of the rows kept, with their source values.
    void Describe(TDataReader& reader, std::vector<TShown>& shown, TVerifyResult& r);

    TDacDBWriter& FWriter;
    std::unique_ptr<TValueCanon> FCanon;
    std::vector<std::string> FFieldNames;
    std::string FTable, FSelect;
    bool FUpdate = false; // load type Update: a row that changed nothing was not written
    int FKey = -1;        // the update key's field for Update and Upsert
    long long FBase = 0;  // live rows of the table before the item's first
    std::vector<std::uint64_t> FDigests;
    // (ordinal, source row) where the written rows stop following each other.
    std::vector<std::pair<long long, int>> FJumps;
    std::vector<TKeyedRow> FKeyed;
    long long FUnkeyed = 0, FUnmatched = 0;
    std::string FFailure;
};

} // namespace velmora
