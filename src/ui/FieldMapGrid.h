#pragma once
// TFieldMapView: the column map grid ("grdFields"). One row per source
// column: Include, the source column, the destination field (pick list),
// the date format (a pick list of the formats the destination offers; the
// column is hidden when it offers none). Rebuilt only when the source
// columns or the destination fields really change, so edits survive Back/Next.
//
//   TFieldMapView map(grid);          // a view (ValidateInput = Validate)
//   map.SetDateFormats(formats);
//   map.SuggestDateFormat = [](int row, const QString& field) { return detected(row, field); };
//   map.SetColumns(sourceColumns, destFields);   // rows kept when unchanged
//   if (QString m = map.Validate(); !m.isEmpty()) show(m);
//   map.SaveTo(src, dest);
#include "ui/framework/DataConvertView.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QTableWidget;

namespace velmora {

class TSourceOptions;
class TDestOptions;

class TFieldMapView : public TDataConvertView {
public:
    explicit TFieldMapView(QTableWidget* grid, QWidget* form = nullptr);
    QString ValidateInput() override { return Validate(); }

    // The formats of the date-format column; an empty list hides the column.
    void SetDateFormats(const QStringList& formats);
    // The format detected for a row's source column going into `field` ("" when
    // the field holds no dates); asked whenever a row gets a destination field.
    std::function<QString(int row, const QString& field)> SuggestDateFormat;
    // New rows (auto-mapped) when the columns or fields differ from the
    // current ones; otherwise the user's choices stay.
    void SetColumns(const std::vector<std::string>& sourceColumns,
                    const std::vector<std::string>& destFields);
    // Rows from the session's selection and destination fields.
    void LoadFrom(const TSourceOptions& src, const TDestOptions& dest);
    // Ticked rows into the selection and the destination field list.
    void SaveTo(TSourceOptions& src, TDestOptions& dest) const;
    // "" when valid, else the message (the offending row is focused).
    QString Validate() const;
    void SelectAll(bool on);
    // The field of the same name (case ignored), then with . : \ as _,
    // then by position when the counts are equal.
    void AutoMap();

    int RowCount() const;
    bool Included(int row) const;
    void SetIncluded(int row, bool on);
    QString SourceField(int row) const;
    QString DestField(int row) const;
    void SetDestField(int row, const QString& field);
    QString DateFormat(int row) const;
    void SetDateFormat(int row, const QString& format);

private:
    void Rebuild();
    void DestChosen(int row);
    QTableWidget* FGrid;
    QStringList FSource, FDest, FFormats;
};

} // namespace velmora
