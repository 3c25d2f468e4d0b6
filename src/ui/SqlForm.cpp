#include "ui/SqlForm.h"

#include "app/DBObjectFactory.h"
#include "core/DBNames.h"
#include "core/Environment.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacScript.h"
#include "db/DBHelper.h"
#include "platform/TextFile.h"
#include "session/RecentList.h"
#include "ui/DataSetModel.h"
#include "ui/DefinedValuesParser.h"
#include "ui/SqlEditor.h"
#include "ui/StatementProgress.h"
#include "ui/TableListEvents.h"
#include "ui/TextViewerForm.h"
#include "ui/UiUtil.h"
#include "ui_SqlForm.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>

namespace velmora {

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    // True only when the prefix sits at position 0, because rfind starting from 0 checks only
    // there.
    return s.rfind(prefix, 0) == 0;
}

} // namespace

TSqlForm::TSqlForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::SqlForm>()), FQuery(std::make_unique<TDacQuery>()),
      FScript(std::make_unique<TDacScript>()), FTextViewer(std::make_unique<TTextViewerForm>(this)) {
    ui->setupUi(this);
    SetupSqlEditor(ui->edtSql);
    // Splits the window between editor and result area in a 2:3 ratio.
    ui->splSql->setStretchFactor(0, 2);
    ui->splSql->setStretchFactor(1, 3);
    ui->navSql->SetGrid(ui->SqlGrid);
    ui->navSql->SetEditButtons(true);
    ui->actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    ui->actStop->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    ui->actStop->setEnabled(false);
    ui->actCountRecords->setEnabled(false);
    ui->SqlStatusBar->setSizeGripEnabled(false);

    // Edits stay cached until ApplyEdits, and rows are fetched 50 at a time instead of all at
    // open.
    FQuery->SetCachedUpdates(true);
    FQuery->SetTrimFixedChar(false);
    FQuery->SetFetchRows(50);
    FQuery->SetFetchAll(false);
    // BindFactory sets this option again after it assigns the connection.
    FQuery->SpecificOptions().SetValue("FetchAll", "False");
    // The script is tied to FQuery as its dataset; afterwards RunSql looks at FQuery to choose
    // between the grid and the memo.
    FScript->SetDataSet(FQuery.get());

    connect(ui->actRunSql, &QAction::triggered, this, [this] { RunSql(); });
    connect(ui->actStop, &QAction::triggered, this, &TSqlForm::StopSql);
    connect(ui->actOpenSqlFile, &QAction::triggered, this, &TSqlForm::OpenFileCommand);
    connect(ui->actSaveSql, &QAction::triggered, this, &TSqlForm::SaveFileCommand);
    connect(ui->actClear, &QAction::triggered, this, [this] { ui->edtSql->clear(); });
    connect(ui->actWordWrap, &QAction::toggled, this, [this](bool on) {
        ui->edtSql->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    connect(ui->actCountRecords, &QAction::triggered, this, &TSqlForm::CountRecords);

    // Grid popup.
    ui->SqlGrid->addAction(ui->actFont);
    ui->SqlGrid->addAction(ui->actCopy);
    ui->SqlGrid->addAction(ui->actPaste);
    connect(ui->actFont, &QAction::triggered, this, [this] {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, ui->SqlGrid->font(), this);
        if (ok) ui->SqlGrid->setFont(f);
    });
    connect(ui->actCopy, &QAction::triggered, this, [this] { ui->SqlGrid->CopySelection(); });
    connect(ui->actPaste, &QAction::triggered, this, &TSqlForm::PasteToGrid);
    connect(ui->SqlGrid, &TPanDBGrid::LongValueClicked, this,
            [this](const QString& t) { FTextViewer->ShowText(t); });
    connect(ui->navSql, &TDataNavigator::PostClicked, this, [this] { ApplyEdits(); });
    connect(ui->navSql, &TDataNavigator::CancelClicked, this, &TSqlForm::CancelEdits);
    // Each grid edit rechecks whether Post and Cancel should be enabled.
    connect(ui->SqlGrid->Model(), &QAbstractItemModel::dataChanged, this, &TSqlForm::UpdateEditState);

    // Editor popup.
    connect(ui->edtSql, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction("Cu&t", QKeySequence::Cut, ui->edtSql, &QsciScintilla::cut);
        menu.addAction("&Copy", QKeySequence::Copy, ui->edtSql, &QsciScintilla::copy);
        menu.addAction("&Paste", QKeySequence::Paste, ui->edtSql, &QsciScintilla::paste);
        menu.addAction("&Undo", QKeySequence::Undo, ui->edtSql, &QsciScintilla::undo);
        menu.addAction("Select &All", QKeySequence::SelectAll, ui->edtSql,
                       [this] { ui->edtSql->selectAll(); });
        menu.exec(ui->edtSql->mapToGlobal(pos));
    });
    // Starts on the memo, with editing off until a result exists.
    ShowGridPanel(false);
    UpdateEditState();
}

TSqlForm::~TSqlForm() {
    // The grid is detached before the query closes, so it stops using the dataset first.
    ui->SqlGrid->SetDataSet(nullptr);
    FQuery->Close();
}

TPanDBGrid* TSqlForm::Grid() const {
    return ui->SqlGrid;
}
QsciScintilla* TSqlForm::Editor() const {
    return ui->edtSql;
}
QTextEdit* TSqlForm::Memo() const {
    return ui->memInfo;
}
QString TSqlForm::MemoText() const {
    return ui->memInfo->toPlainText();
}
bool TSqlForm::GridShown() const {
    return !ui->pnlGrid->isHidden();
}
QString TSqlForm::StatusText() const {
    return ui->SqlStatusBar->currentMessage();
}

void TSqlForm::BindFactory(TDBObjectFactory* factory) {
    FFactory = factory;
    // factory must be non-null; the query and the script share its connection.
    FQuery->SetConnection(factory->GetConnection());
    FScript->SetConnection(factory->GetConnection());
    FQuery->SpecificOptions().SetValue("FetchAll", "False");
}

void TSqlForm::SetSqlText(const QString& text) {
    ui->edtSql->setText(text);
    // Text set from code counts as unmodified, so ConfirmSqlText won't ask about it.
    ui->edtSql->setModified(false);
}

QString TSqlForm::SqlText() const {
    return ui->edtSql->text();
}

void TSqlForm::LoadSqlFile(const QString& fileName) {
    // Read errors propagate to the caller; OpenFileCommand catches them.
    SetSqlText(QStr(ReadTextFile(StdStr(fileName))));
}

bool TSqlForm::SaveSqlFile(const QString& fileName) {
    try {
        // The editor's text exactly as it stands (no line end added).
        WriteFileUtf8(StdStr(fileName), StdStr(ui->edtSql->text()));
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
        return false;
    }
    ui->edtSql->setModified(false);
    // Stores the absolute path, so a file reached through different relative names gives one
    // recent entry.
    TRecentList(MruKey).Add(StdStr(QFileInfo(fileName).absoluteFilePath()));
    ShowMessage(this, "Sql File \"" + fileName + "\" Saved");
    return true;
}

void TSqlForm::OpenFileCommand() {
    // Unsaved text is offered for saving first; Cancel keeps the current text and opens nothing.
    if (!ConfirmSqlText()) return;
    QString file = OpenFileName(this, SqlFileFilter, "sql");
    if (file.isEmpty()) return;
    try {
        LoadSqlFile(file);
        TRecentList(MruKey).Add(StdStr(QFileInfo(file).absoluteFilePath()));
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
    }
}

void TSqlForm::SaveFileCommand() {
    // An empty editor has nothing to save, so no dialog opens.
    if (ui->edtSql->text().isEmpty()) return;
    QString file = SaveFileName(this, SqlFileFilter, "sql");
    if (!file.isEmpty()) SaveSqlFile(file);
}

bool TSqlForm::ConfirmSqlText() {
    // Unmodified text, or text that is only whitespace, needs no question.
    if (!ui->edtSql->isModified() || ui->edtSql->text().trimmed().isEmpty()) return true;
    auto answer = QMessageBox::question(this, windowTitle(), "The SQL text has been changed. Save it?",
                                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                        QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) return true;
    QString file = SaveFileName(this, SqlFileFilter, "sql");
    // Choosing Save and then cancelling the file dialog, or a failed write, counts as Cancel.
    return !file.isEmpty() && SaveSqlFile(file);
}

bool TSqlForm::ConfirmPendingEdits() {
    // With no open result or nothing cached, there is nothing to ask.
    if (!FQuery->Active() || !FQuery->UpdatesPending()) return true;
    auto answer = QMessageBox::question(
        this, windowTitle(), "The result grid has changes that are not applied. Apply them?",
        QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Apply);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Discard) {
        CancelEdits();
        return true;
    }
    return ApplyEdits();
}

bool TSqlForm::ApplyEdits() {
    if (!FQuery->Active() || !FQuery->UpdatesPending()) return true;
    TDacConnection* c = FQuery->Connection();
    // A transaction that is already open is used as it is: the updates join it, and this method
    // neither commits nor rolls it back.
    bool own = !c->InTransaction();
    try {
        if (own) c->StartTransaction();
        FQuery->ApplyUpdates();
        if (own) c->Commit();
    } catch (const std::exception& e) {
        // InTransaction is checked because the failure may already have ended the transaction.
        if (own && c->InTransaction()) c->Rollback();
        AddMemoLine(WithFlavourNote(QStr(e.what())));
        AddMemoLine("");
        SetMemoRed(true);
        // The grid is redrawn from the dataset, whose failed edits stay cached.
        ui->SqlGrid->Model()->Refresh();
        UpdateEditState();
        // The grid is what the user looks at: say it there too.
        ui->SqlStatusBar->showMessage(QStr(e.what()));
        ShowError(this, QStr(e.what()));
        return false;
    }
    ui->SqlGrid->Model()->Refresh();
    UpdateEditState();
    return true;
}

void TSqlForm::CancelEdits() {
    if (!FQuery->Active()) return;
    FQuery->CancelUpdates();
    ui->SqlGrid->Model()->Refresh();
    UpdateEditState();
}

bool TSqlForm::ResultEditable() const {
    // Only a single-table result of the DBF side: Access results and joined
    // or computed results stay read-only.
    return FFactory && CanonicalDBType(FFactory->GetDBType()) == "DBF" && FQuery->Active() &&
           FQuery->CanModify();
}

void TSqlForm::UpdateEditState() {
    bool editable = ResultEditable();
    ui->SqlGrid->Model()->SetEditable(editable);
    ui->navSql->SetEditButtons(editable);
    // Post and Cancel are enabled only while cached edits exist.
    ui->navSql->SetEditEnabled(editable && FQuery->UpdatesPending());
    ui->actPaste->setEnabled(editable);
}

void TSqlForm::PasteToGrid() {
    QModelIndex i = ui->SqlGrid->currentIndex();
    // Ignored when there is no current cell or the result is read-only; the whole clipboard text
    // goes into that one cell.
    if (!i.isValid() || !ResultEditable()) return;
    ui->SqlGrid->Model()->setData(i, QGuiApplication::clipboard()->text(), Qt::EditRole);
}

void TSqlForm::ShowGridPanel(bool grid) {
    ui->pnlGrid->setVisible(grid);
    // The grid and memo panels are never shown together.
    ui->pnlInfo->setVisible(!grid);
}

void TSqlForm::AddMemoLine(const QString& line) {
    ui->memInfo->append(line);
}

void TSqlForm::SetMemoRed(bool red) {
    FMemoRed = red;
    // FMemoRed remembers the state so RunScript can tell that an error is already shown.
    ui->memInfo->setStyleSheet(red ? "color: red;" : "color: black;");
}

void TSqlForm::SetRunning(bool running) {
    ui->actRunSql->setEnabled(!running);
    ui->actStop->setEnabled(running);
    ui->actOpenSqlFile->setEnabled(!running);
    // The text can't change during a run; the statement has already been copied out.
    ui->edtSql->setReadOnly(running);
    emit RunningChanged(running);
}

void TSqlForm::CloseResult() {
    ui->SqlGrid->SetDataSet(nullptr);
    FQuery->Close();
    ui->actCountRecords->setEnabled(false);
    UpdateEditState();
}

QString TSqlForm::SecondsText(double ms) const {
    // Example: 1500 ms gives "1.5", or "1,5" with a comma decimal separator; 250 ms gives "0.25".
    QString s = QString::number(ms / 1000.0, 'g', QLocale::FloatingPointShortest);
    return s.replace('.', QStr(GetSystemDecimalSeparator()));
}

bool TSqlForm::RunSql() {
    // Nothing happens while this form runs, while any TStatementProgress is current, or without a
    // bound factory.
    if (IsRunning() || TStatementProgress::Current() || !FFactory) return false;
    if (!ConfirmPendingEdits()) return false;
    QString selected = ui->edtSql->selectedText();
    // The selected text wins over the whole editor.
    std::string statement = StdStr(selected.isEmpty() ? ui->edtSql->text() : selected);
    FLastStatement = statement;

    // The previous result goes first, so no statement shows an old grid.
    CloseResult();
    // Per-run state starts fresh; only a cancelled macro prompt sets FAborted.
    FElapsed = 0;
    FAffected = 0;
    FAborted = false;
    FTablesChanged = false;
    QElapsedTimer timer;
    timer.start();
    ui->SqlStatusBar->clearMessage();
    ui->memInfo->clear();
    SetMemoRed(false);
    ui->memInfo->setPlainText("Executing...");
    {
        // The progress object lives only inside this block; FProgress points at it and is cleared
        // before the block ends, so IsRunning is true only while a statement executes.
        TStatementProgress progress(FQuery->Connection());
        FProgress = &progress;
        SetRunning(true);
        // Errors are written to the memo in red instead of leaving RunSql.
        try {
            ExecuteStatement(statement);
        } catch (const std::exception& e) {
            AddMemoLine(WithFlavourNote(QStr(e.what())));
            SetMemoRed(true);
        }
        FProgress = nullptr;
    }
    // Called after the progress is gone, so listeners get RunningChanged(false) with IsRunning
    // already false.
    SetRunning(false);
    // The tree of this side lists the tables as they are now.
    if (FTablesChanged) TTableListEvents::Instance().Changed(FFactory);
    // A cancelled macro prompt replaces every message with Cancelled.
    if (FAborted) {
        ui->memInfo->setPlainText("Cancelled.");
        ShowGridPanel(false);
        return false;
    }
    // Drop the "Executing..." line.
    QTextCursor cursor(ui->memInfo->document()->firstBlock());
    // Selects the first block and extends to the start of the next one, so the line goes together
    // with its line break.
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The time includes the macro prompts, because the timer started before them.
    double ms = static_cast<double>(timer.elapsed());
    if (FQuery->Active()) {
        ShowGridPanel(true);
        ui->SqlGrid->SetDataSet(FQuery.get());
        ui->SqlGrid->CapColumnWidths(200);
        ui->actCountRecords->setEnabled(FCanCount);
        // The count shows at once when it costs nothing (a plain table's
        // known size, or every row already read); else Count Records asks.
        std::int64_t known = FCanCount ? FQuery->KnownRecordCount() : -1;
        QString count = known >= 0 ? QString::number(known) + " record(s)  " : QString();
        FRunTimeText = SecondsText(ms) + " second(s)";
        ui->SqlStatusBar->showMessage(count + FRunTimeText);
        UpdateEditState();
    } else {
        // A statement without rows reports the total of the row counts that AfterExecute added up.
        FElapsed = ms;
        ShowGridPanel(false);
        AddMemoLine(QString::number(FAffected) + " Affected");
        AddMemoLine(SecondsText(FElapsed) + " seconds. ");
    }
    return true;
}

void TSqlForm::StopSql() {
    // Only signals the stop; the script notices it at its next poll in AfterExecute.
    if (FProgress) FProgress->Stop();
}

void TSqlForm::ExecuteStatement(const std::string& statement) {
    TLog::Global().Debug(statement);
    THourGlass hourglass;
    ShowGridPanel(false);
    // Defined values are substituted before the macro prompts, so the prompts work on the
    // substituted text.
    std::string text = TDefinedValuesParser().Substitute(statement);
    if (!AskMacros(text)) return;
    // Lowercased and trimmed only to test the kind of statement; the text runs in its original
    // case.
    std::string t = LowerCase(Trim(text));
    std::unique_ptr<TObject> helper = TDBObjectFactory::NewDBHelper(FFactory->GetDBType());
    auto* h = dynamic_cast<TDBHelper*>(helper.get());
    FCanCount = h && h->CanCountRecords(FQuery->Connection(), text);
    // Example: "  SELECT a FROM t" opens as a query, while "update t set a=1" goes through the
    // script.
    if (!StartsWith(t, "select") && !StartsWith(t, "pragma")) {
        RunScript(text);
        return;
    }
    if (StartsWith(t, "pragma")) FCanCount = false;
    // The query gets the text with the macro values that AskMacros stored in the script's list.
    OpenQuery(TDacScript::ExpandMacros(text, FScript->Macros()));
}

bool TSqlForm::AskMacros(std::string& text) {
    // Setting the SQL fills the script's macro list; each macro is then prompted in order with its
    // current value as the default.
    FScript->SetSQL(text);
    for (TDacMacro& m : FScript->Macros()) {
        bool ok = false;
        QString value = QInputDialog::getText(this, "Set Value", QStr("Enter value for \"" + m.Name + "\""),
                                              QLineEdit::Normal, QStr(m.Value), &ok);
        // Cancel ends the run: the statement never runs with a made-up value.
        if (!ok) {
            FAborted = true;
            return false;
        }
        m.SetValue(StdStr(value));
    }
    return true;
}

void TSqlForm::RunScript(const std::string& text) {
    FScript->OnError = [this](TDacScript&, const std::string&, const std::exception& error,
                              TDacErrorAction& action) {
        AddMemoLine(WithFlavourNote(QStr(Trim(error.what()))));
        AddMemoLine("");
        SetMemoRed(true);
        action = eaAbort;
    };
    FScript->AfterExecute = [this](TDacScript& script, const std::string& statement, std::int64_t rows) {
        // Once any statement changes tables, the flag stays set for the run.
        FTablesChanged = FTablesChanged || TTableListEvents::ChangesTables(statement);
        if (!FQuery->Active() && rows > 0) {
            std::int64_t before = FAffected;
            FAffected += rows;
            // The memo updates only when the total crosses a thousand: 999 plus 2 rows gives 1001,
            // 999/1000=0 differs from 1001/1000=1, so it shows Executing... 1000 Affected.
            if (FAffected / 1000 != before / 1000) {
                ui->memInfo->setPlainText("Executing... " + QString::number(FAffected / 1000 * 1000) +
                                          " Affected");
                // Lets the memo repaint and the Stop action respond while the script runs.
                QCoreApplication::processEvents();
            }
        }
        if (FProgress) {
            FProgress->Poll();
            // A Stop request breaks the script after the statement that just finished.
            if (FProgress->Stopped()) script.BreakExec();
        }
    };
    FScript->SetSQL(text); // macro values given above are kept
    FScript->Execute();
    // Stopped is added only when no error is already shown in red.
    if (FProgress && FProgress->Stopped() && !FMemoRed) {
        AddMemoLine("Stopped.");
        SetMemoRed(true);
    }
}

void TSqlForm::OpenQuery(const std::string& text) {
    FQuery->SetSQL(text);
    FQuery->SetQueryRecCount(false); // counted on request
    try {
        FQuery->Open();
    } catch (const std::exception& e) {
        AddMemoLine(WithFlavourNote(QStr(Trim(e.what()))));
        SetMemoRed(true);
        ShowGridPanel(false);
    }
}

void TSqlForm::CountRecords() {
    if (!FQuery->Active() || !FCanCount) return;
    THourGlass hourglass;
    try {
        // Record counting is switched on only for this call and switched off again below, even
        // after an error.
        FQuery->SetQueryRecCount(true);
        std::int64_t n = FQuery->RecordCount();
        ui->SqlStatusBar->showMessage(QString::number(n) + " record(s)  " + FRunTimeText);
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
    }
    FQuery->SetQueryRecCount(false);
    ui->SqlGrid->Model()->Refresh();
}

void TSqlForm::RunModal() {
    // Detached into a top-level window so that application-modal mode takes effect.
    setParent(nullptr, Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Runs before the window shows, so it opens with its result.
    RunSql();
    show();
    // The local loop waits like a dialog's exec and returns once the window is hidden, for example
    // by a close that closeEvent accepts.
    while (isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TSqlForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Every show puts the focus in the editor.
    ui->edtSql->setFocus();
}

void TSqlForm::closeEvent(QCloseEvent* e) {
    // The window goes only after its run ended, and never with unsaved work.
    if (IsRunning()) {
        ui->SqlStatusBar->showMessage("Stop the running statement before closing the window.");
        e->ignore();
        return;
    }
    if (!ConfirmPendingEdits() || !ConfirmSqlText()) {
        e->ignore();
        return;
    }
    // The open result is released before the window goes.
    CloseResult();
    e->accept();
}

} // namespace velmora
