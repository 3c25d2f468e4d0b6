// "Scheduled Tasks": the crontab lines that run this program's batch files,
// with Add, Edit and Remove (see Crontab.h). TCrontabTaskDlg edits one line.
#pragma once
#include "ui/Crontab.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CrontabForm;
class CrontabTaskDlg;
} // namespace Ui

namespace velmora {

class TCrontabTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCrontabTaskDlg(QWidget* parent = nullptr);
    ~TCrontabTaskDlg() override;
    void SetTask(const TCronTask& task);
    TCronTask Task() const;
    // OK: accepts only a valid task whose batch file exists.
    void OkClicked();
    // The line under the fields: when the task next runs, or what is wrong.
    QString NextRunText() const;

private slots:
    void ShowNextRun();

private:
    std::unique_ptr<Ui::CrontabTaskDlg> ui;
};

class TCrontabForm : public QDialog {
    Q_OBJECT
public:
    // The user's crontab, or the file named by VELMORA_CRONTAB_FILE when set.
    explicit TCrontabForm(QWidget* parent = nullptr);
    // A plain file standing for the crontab.
    TCrontabForm(const std::string& fileName, QWidget* parent);
    ~TCrontabForm() override;

    // The buttons; Add and Edit show the task dialog.
    void AddTask();
    void EditTask();
    void RemoveTask();
    // Adds, replaces or removes without a dialog; saved at once. False (with
    // a message) when the crontab could not be written.
    bool StoreTask(int index, const TCronTask& task);
    bool DeleteTask(int index);
    void Reload();
    int TaskCount() const;
    TCrontabTaskDlg* TaskDialog() const { return FTaskDlg.get(); }

private:
    void Init();
    std::unique_ptr<Ui::CrontabForm> ui;
    std::unique_ptr<TCrontab> FCrontab;
    std::unique_ptr<TCrontabTaskDlg> FTaskDlg;
};

} // namespace velmora
