// The SQL window: an SQL editor, a run of the selection or the whole text
// (one SELECT/PRAGMA as a query, anything else as a script), the result grid
// with editing of single-table DBF results, and the message memo.
//
//   auto* form = new TSqlForm;
//   form->BindFactory(sourceFactory);
//   form->SetSqlText("select * from Orders");
//   form->RunSql();        // a Stop click (actStop) interrupts it
#pragma once
#include <QMainWindow>

#include <memory>
#include <string>

namespace Ui {
class SqlForm;
}
class QsciScintilla;
class QTextEdit;

namespace velmora {

class TDacQuery;
class TDacScript;
class TDBObjectFactory;
class TPanDBGrid;
class TStatementProgress;
class TTextViewerForm;

class TSqlForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    static constexpr const char* SqlFileFilter = "Sql file (*.sql)|*.sql";
    static constexpr const char* MruKey = "Software\\Corvanta\\Velmora\\SqlFileList";

    void BindFactory(TDBObjectFactory* factory);
    TDBObjectFactory* Factory() const { return FFactory; }
    void SetSqlText(const QString& text);
    QString SqlText() const;
    // Loads the editor from a file; raises when it cannot be read.
    void LoadSqlFile(const QString& fileName);
    // Saves the editor to a file, remembers it and says so.
    bool SaveSqlFile(const QString& fileName);

    // The Run action. Returns false when it did not run (another run is going
    // on, the user kept pending edits, or cancelled a macro prompt).
    bool RunSql();
    void StopSql();
    bool IsRunning() const { return FProgress != nullptr; }
    // Shown as an ordinary modal window: run the statement, then show it.
    void RunModal();

    // Pending grid edits: ask Apply/Discard/Cancel; false on Cancel (or a
    // failed apply). True when nothing is pending.
    bool ConfirmPendingEdits();
    // Modified SQL text: ask Save/Discard/Cancel; false on Cancel.
    bool ConfirmSqlText();
    // Applies the cached edits in one transaction; false (edits kept, rows
    // marked, message shown) when it failed.
    bool ApplyEdits();
    void CancelEdits();

    TDacQuery* Query() const { return FQuery.get(); }
    TPanDBGrid* Grid() const;
    QsciScintilla* Editor() const;
    QTextEdit* Memo() const;
    QString MemoText() const;
    bool MemoIsRed() const { return FMemoRed; }
    bool GridShown() const;
    QString StatusText() const;
    bool ResultEditable() const;
    TTextViewerForm* TextViewer() const { return FTextViewer.get(); }

signals:
    void RunningChanged(bool running);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ExecuteStatement(const std::string& statement);
    bool AskMacros(std::string& text);
    void RunScript(const std::string& text);
    void OpenQuery(const std::string& text);
    void ShowGridPanel(bool grid);
    void AddMemoLine(const QString& line);
    void SetMemoRed(bool red);
    void SetRunning(bool running);
    void CloseResult();
    void CountRecords();
    void OpenFileCommand();
    void SaveFileCommand();
    void PasteToGrid();
    QString SecondsText(double ms) const;
    void UpdateEditState();

    std::unique_ptr<Ui::SqlForm> ui;
    std::unique_ptr<TDacQuery> FQuery;
    std::unique_ptr<TDacScript> FScript;
    std::unique_ptr<TTextViewerForm> FTextViewer;
    TDBObjectFactory* FFactory = nullptr;
    TStatementProgress* FProgress = nullptr;
    bool FMemoRed = false;
    bool FAborted = false;
    bool FCanCount = false;
    bool FTablesChanged = false; // a statement of the run created, dropped or altered
    double FElapsed = 0;
    QString FRunTimeText; // "<seconds> second(s)" of the last run that opened rows
    std::int64_t FAffected = 0;
    std::string FLastStatement;
};

} // namespace velmora
