#pragma once
// The steps of a conversion wizard. Each step is a page of the one modal
// wizard dialog; its controls carry the component names the session areas
// look for. A step fills itself from the session (LoadFromSession), refreshes
// what depends on earlier steps when shown (Entered), and copies its values
// into the session on Next (SaveAndValidate: "" when valid, else the
// message to show, with the offending control focused).
//
//   TOpenTableDlg step(session);
//   step.LoadFromSession(); step.Entered();
//   if (QString m = step.SaveAndValidate(); !m.isEmpty()) warn(m);
#include "ui/UIPackages.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QLineEdit;
class QTableWidget;

namespace velmora {

class TConvertSession;
class TDBTableStruct;
class TFieldMapView;

class TWizardStep : public QWidget {
    Q_OBJECT
public:
    TWizardStep(TConvertSession& session, const QString& name);
    virtual void LoadFromSession() {}
    virtual void Entered() {}
    virtual QString SaveAndValidate() { return {}; }
    // Shows a message box; the wizard routes it through its own.
    std::function<void(const QString&)> Warn;

protected:
    TConvertSession& FSession;
};

// A source table with its first rows ("Max show 10 records in this grid").
class TOpenTableDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TOpenTableDlg(TConvertSession& session);
    void LoadFromSession() override;
    QString SaveAndValidate() override;
    QComboBox* TableBox() const { return FTable; }

private:
    void FillTables();
    void TableChosen();
    TTableSourceUIPackage FUI;
    QComboBox* FTable;
};

// An SQL query with its first rows; "Show Data" reads the columns again.
class TOpenQueryDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TOpenQueryDlg(TConvertSession& session);
    void LoadFromSession() override;
    QString SaveAndValidate() override;
    void SetSql(const QString& sql);
    // Reads the columns and sample rows of the current text.
    void ShowData();

private:
    QString Sql() const;
    TQuerySourceUIPackage FUI;
};

// A check-box list of the source tables of a set.
class TSelectSourceDBSchemaDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TSelectSourceDBSchemaDlg(TConvertSession& session);
    void LoadFromSession() override;
    QString SaveAndValidate() override;
    QTableWidget* Grid() const { return FGrid; }
    // Ticks exactly the named tables.
    void Select(const std::vector<std::string>& names);

private:
    void FillTables();
    TSchemaChoiceUIPackage FUI;
    QTableWidget* FGrid;
};

// One destination table, its load type and the column map.
class TSetTableDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TSetTableDlg(TConvertSession& session);
    ~TSetTableDlg() override;
    void LoadFromSession() override;
    void Entered() override;
    QString SaveAndValidate() override;
    QComboBox* TableBox() const { return FTable; }
    QComboBox* LoadTypeBox() const { return FLoadType; }
    TFieldMapView& FieldMap() const { return *FMap; }

private:
    void FillTables();
    // The source's columns known (for a set: of its first chosen table).
    void PrepareSource();
    void RefreshMap();
    void LoadTypeChanged();
    // "Create New Table": the create-table dialog for the destination; the
    // new table is chosen.
    void CreateNewTable();
    TTableDestUIPackage FUI;
    TFieldMapUIPackage FMapUI;
    QComboBox* FTable;
    QComboBox* FLoadType;
    QComboBox* FUpdateKey;
    std::unique_ptr<TFieldMapView> FMap;
    std::unique_ptr<TDBTableStruct> FDestStruct; // the chosen table when it exists
};

// The destination folder of a set and how its tables are loaded.
class TSelectDestDBSchemaDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TSelectDestDBSchemaDlg(TConvertSession& session);
    void LoadFromSession() override;
    void Entered() override;
    QString SaveAndValidate() override;
    QRadioButton* ReplaceButton() const { return FUI.ConvertTypeItem("Replace"); }
    QRadioButton* AppendButton() const { return FUI.ConvertTypeItem("Append"); }

private:
    TSchemaContainUIPackage FUI;
};

// Summary text, which rows to convert, errors to allow and the log file.
class TSummaryDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TSummaryDlg(TConvertSession& session);
    void LoadFromSession() override;
    void Entered() override;
    QString SaveAndValidate() override;
    QPlainTextEdit* Memo() const { return FMemo; }
    // A log file chosen by the user: kept when it can be created, else the
    // message (and the box is emptied).
    QString SetLogFile(const QString& name);

private:
    void RowsTypeChanged();
    QPlainTextEdit* FMemo;
    TConvertRowsSelectUIPackage FRowsUI;
    TConvertMiscUIPackage FMiscUI;
};

} // namespace velmora
