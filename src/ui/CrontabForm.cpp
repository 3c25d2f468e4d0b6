/*
 * Provides two dialogs over a TCrontab: the form lists the tasks in a grid, and the task dialog
 * edits the fields of one task. Each change loads the crontab again, applies the add, replace or
 * remove, saves, and reloads the grid, so grid row r shows task index r of the last load. The task
 * dialog previews the next run while the fields are typed. It accepts a task only when the task
 * passes TCronTask::Check and names an existing file.
 */
#include "ui/CrontabForm.h"

#include "ui/CronSchedule.h"
#include "ui/UiUtil.h"
#include "ui_CrontabForm.h"
#include "ui_CrontabTaskDlg.h"

#include <QFileInfo>
#include <QHeaderView>

#include <ctime>

namespace velmora {

TCrontabTaskDlg::TCrontabTaskDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CrontabTaskDlg>()) {
    ui->setupUi(this);
    connect(ui->btnBox, &QDialogButtonBox::accepted, this, &TCrontabTaskDlg::OkClicked);
    connect(ui->btnBrowse, &QToolButton::clicked, this, [this] {
        QString f = OpenFileName(this, "Shell scripts (*.sh)|*.sh", "sh");
        if (!f.isEmpty()) ui->edtBatchFile->setText(f);
    });
    // Any edit of a time field recomputes the preview; the call after this loop fills the preview
    // for the initial fields.
    for (QLineEdit* e : {ui->edtMinute, ui->edtHour, ui->edtDay, ui->edtMonth, ui->edtWeekday})
        connect(e, &QLineEdit::textChanged, this, &TCrontabTaskDlg::ShowNextRun);
    ShowNextRun();
}

void TCrontabTaskDlg::ShowNextRun() {
    TCronTask t = Task();
    TCronSchedule schedule;
    // An empty field shows up here as Parse's "it is empty" reason; Check on OK asks for the field
    // by name instead.
    std::string why = schedule.Parse(t.Minute, t.Hour, t.Day, t.Month, t.Weekday);
    if (!why.empty()) {
        ui->lblNextRun->setText(QStr(why));
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::optional<std::tm> next = schedule.NextRun(local);
    if (!next) {
        ui->lblNextRun->setText("These fields never match a date.");
        return;
    }
    char text[64];
    // Shows the abbreviated weekday, the date, and the hour and minute, which fit in 64 bytes.
    std::strftime(text, sizeof text, "%a %Y-%m-%d %H:%M", &*next);
    ui->lblNextRun->setText(QString("Next run: ") + text);
}

QString TCrontabTaskDlg::NextRunText() const {
    return ui->lblNextRun->text();
}

TCrontabTaskDlg::~TCrontabTaskDlg() = default;

void TCrontabTaskDlg::SetTask(const TCronTask& t) {
    ui->edtMinute->setText(QStr(t.Minute));
    ui->edtHour->setText(QStr(t.Hour));
    ui->edtDay->setText(QStr(t.Day));
    ui->edtMonth->setText(QStr(t.Month));
    ui->edtWeekday->setText(QStr(t.Weekday));
    ui->edtBatchFile->setText(QStr(t.Script));
}

TCronTask TCrontabTaskDlg::Task() const {
    TCronTask t;
    // Each field is trimmed so stray spaces never reach the crontab line, where a space inside a
    // field would break Parse.
    t.Minute = StdStr(ui->edtMinute->text().trimmed());
    t.Hour = StdStr(ui->edtHour->text().trimmed());
    t.Day = StdStr(ui->edtDay->text().trimmed());
    t.Month = StdStr(ui->edtMonth->text().trimmed());
    t.Weekday = StdStr(ui->edtWeekday->text().trimmed());
    t.Script = StdStr(ui->edtBatchFile->text().trimmed());
    return t;
}

void TCrontabTaskDlg::OkClicked() {
    TCronTask t = Task();
    std::string problem = t.Check();
    // The file check runs only after Check passes, so an empty script gets Check's message instead
    // of a missing-file one.
    if (problem.empty() && !QFileInfo(QStr(t.Script)).isFile()) problem = "File " + t.Script + " not exists.";
    if (!problem.empty()) {
        // Returning without accept keeps the dialog open with the user's input.
        ShowMessage(this, QStr(problem));
        return;
    }
    accept();
}

TCrontabForm::TCrontabForm(QWidget* parent) : QDialog(parent) {
    // An unset or empty variable selects the crontab command.
    QByteArray file = qgetenv("VELMORA_CRONTAB_FILE");
    FCrontab = file.isEmpty() ? std::make_unique<TCrontab>() : std::make_unique<TCrontab>(file.toStdString());
    Init();
}

TCrontabForm::TCrontabForm(const std::string& fileName, QWidget* parent)
    : QDialog(parent), FCrontab(std::make_unique<TCrontab>(fileName)) {
    Init();
}

TCrontabForm::~TCrontabForm() = default;

void TCrontabForm::Init() {
    ui = std::make_unique<Ui::CrontabForm>();
    ui->setupUi(this);
    // One task dialog is reused for every Add and Edit; SetTask overwrites all of its fields
    // before each use.
    FTaskDlg = std::make_unique<TCrontabTaskDlg>(this);
    ui->grdTasks->verticalHeader()->setVisible(false);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TCrontabForm::AddTask);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TCrontabForm::EditTask);
    connect(ui->btnRemove, &QPushButton::clicked, this, &TCrontabForm::RemoveTask);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->grdTasks, &QTableWidget::cellDoubleClicked, this, &TCrontabForm::EditTask);
    Reload();
}

void TCrontabForm::Reload() {
    // Clearing first means a failed load leaves an empty grid instead of stale rows.
    ui->grdTasks->setRowCount(0);
    try {
        FCrontab->Load();
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
        return;
    }
    std::vector<TCronTask> tasks = FCrontab->Tasks();
    // Rows follow the order of Tasks(), the same order LineOfTask counts in, so a row number can
    // serve as a task index.
    ui->grdTasks->setRowCount(static_cast<int>(tasks.size()));
    for (int r = 0; r < static_cast<int>(tasks.size()); ++r) {
        const TCronTask& t = tasks[static_cast<size_t>(r)];
        const std::string* cells[] = {&t.Minute, &t.Hour, &t.Day, &t.Month, &t.Weekday, &t.Script};
        for (int c = 0; c < 6; ++c)
            ui->grdTasks->setItem(r, c, new QTableWidgetItem(QStr(*cells[c])));
    }
    ui->grdTasks->resizeColumnsToContents();
    bool any = !tasks.empty();
    ui->btnEdit->setEnabled(any);
    ui->btnRemove->setEnabled(any);
}

int TCrontabForm::TaskCount() const {
    return ui->grdTasks->rowCount();
}

bool TCrontabForm::StoreTask(int index, const TCronTask& task) {
    try {
        FCrontab->Load(); // the crontab may have changed since it was shown
        // An index of -1 means a new task, which is appended after every existing line.
        if (index < 0)
            FCrontab->AddTask(task);
        else
            FCrontab->ReplaceTask(static_cast<size_t>(index), task);
        FCrontab->Save();
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
        // After a failure the grid is reloaded to show what the crontab holds now.
        Reload();
        return false;
    }
    Reload();
    return true;
}

bool TCrontabForm::DeleteTask(int index) {
    try {
        // Loading again before the removal keeps lines changed elsewhere since the grid was
        // filled.
        FCrontab->Load();
        FCrontab->RemoveTask(static_cast<size_t>(index));
        FCrontab->Save();
    } catch (const std::exception& e) {
        ShowError(this, QStr(e.what()));
        Reload();
        return false;
    }
    Reload();
    return true;
}

void TCrontabForm::AddTask() {
    FTaskDlg->SetTask(TCronTask());
    if (FTaskDlg->exec() == QDialog::Accepted) StoreTask(-1, FTaskDlg->Task());
}

void TCrontabForm::EditTask() {
    // currentRow is -1 when nothing is selected.
    int row = ui->grdTasks->currentRow();
    if (row < 0) {
        ShowMessage(this, "Please select a task.");
        return;
    }
    // Tasks() comes from the last Reload, whose rows the grid shows, so row picks the same task.
    std::vector<TCronTask> tasks = FCrontab->Tasks();
    FTaskDlg->SetTask(tasks[static_cast<size_t>(row)]);
    if (FTaskDlg->exec() == QDialog::Accepted) StoreTask(row, FTaskDlg->Task());
}

void TCrontabForm::RemoveTask() {
    int row = ui->grdTasks->currentRow();
    if (row < 0) {
        ShowMessage(this, "Please select a task.");
        return;
    }
    // Column 5 holds the script, the sixth cell that Reload fills.
    if (ConfirmOkCancel(this, "Remove the scheduled task of " + ui->grdTasks->item(row, 5)->text() + "?"))
        DeleteTask(row);
}

} // namespace velmora
