// "View Data": a modal grid over one query of a database side. The window
// opens at once; rows are fetched as the grid scrolls and the record count
// is read only when the user asks for it.
//
//   TViewDataForm view(parent);
//   view.BindFactory(factory);
//   view.ShowQuery(dictionary->GetSelectAllSql("", "Orders"));
#pragma once
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class ViewDataForm;
}

namespace velmora {

class TDacQuery;
class TDBObjectFactory;
class TPanDBGrid;
class TTextViewerForm;

class TViewDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    void BindFactory(TDBObjectFactory* factory);
    // Opens the query and shows it modally; true when it was shown.
    bool ShowQuery(const std::string& sql);
    // ShowQuery without the modal run (the window stays open).
    void OpenQuery(const std::string& sql);
    // Reads the record count into txtCount (on request).
    void CountRecords();

    TDacQuery* Query() const { return FQuery.get(); }
    TPanDBGrid* Grid() const;
    QString CountText() const;

private:
    std::unique_ptr<Ui::ViewDataForm> ui;
    std::unique_ptr<TDacQuery> FQuery;
    std::unique_ptr<TTextViewerForm> FTextViewer;
    TDBObjectFactory* FFactory = nullptr;
    bool FCanCount = false;
};

} // namespace velmora
