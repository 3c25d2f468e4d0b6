#pragma once
#include "core/Object.h"
#include "parse/DateFormatDetector.h"

#include <string>
#include <vector>

namespace velmora {

class TDateFormatParser;

// What a date format matcher needs from a destination table structure: which
// columns are dates, the column detection and the structure's parser.
class TDateFormatTableStruct {
public:
    virtual ~TDateFormatTableStruct() = default;
    virtual bool IsDateColumn(const std::string& name) const = 0;
    virtual std::string DetectColumn(size_t position, const TSampleRows& rows) = 0;
    virtual TDateFormatParser* DateParser() const = 0;
};

// Tells the field-map editor which fields are date fields and what format to
// propose for them. The plain matcher knows no dates.
class TDateFormatMatcher : public TObject {
public:
    explicit TDateFormatMatcher(TDateFormatTableStruct* tableStruct = nullptr) : FTableStruct(tableStruct) {}

    virtual std::string SuggestFormat(size_t position, const TSampleRows& rows);
    virtual bool IsEnabled() const;
    virtual bool IsDateField(const std::string& name) const;
    virtual std::vector<std::string> GetFormats() const;

    // "" unless enabled, the field is a date field and a structure is bound.
    std::string Suggest(const std::string& name, size_t position, const TSampleRows& rows);

    TDateFormatTableStruct* TableStruct() const { return FTableStruct; }

protected:
    TDateFormatTableStruct* FTableStruct; // not owned
};

// The matcher of a destination table structure.
class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
    explicit TTableDateFormatMatcher(TDateFormatTableStruct* tableStruct) : TDateFormatMatcher(tableStruct) {}

    bool IsEnabled() const override;
    bool IsDateField(const std::string& name) const override;
    std::vector<std::string> GetFormats() const override;
};

} // namespace velmora
