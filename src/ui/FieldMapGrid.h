#pragma once
// TFieldMapView: the column map grid ("grdFields"). One row per source
// column: Include, the source column, the destination field (pick list),
// the date format. Rebuilt only when the source columns or the destination
// fields really change, so edits survive Back/Next.
//
//   TFieldMapView map(grid);
//   map.SetColumns(sourceColumns, destFields);   // rows kept when unchanged
//   if (QString m = map.Validate(); !m.isEmpty()) show(m);
//   map.SaveTo(src, dest);
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QTableWidget;

namespace velmora {

class TSourceOptions;
class TDestOptions;

class TFieldMapView {
public:
    explicit TFieldMapView(QTableWidget* grid);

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

private:
    void Rebuild();
    QTableWidget* FGrid;
    QStringList FSource, FDest;
};

} // namespace velmora
