#pragma once
// UI packages: the controls of one area of a form, found by component name.
// A form is a plain Designer form; a package binds what its area needs and
// fails with "Can not find '<name>' in '<form>'" when a required control is
// missing (optional controls stay null). The wizard steps work through their
// packages only, so any form carrying the names can host an area.
//
//   TTableDestUIPackage dest;
//   dest.InitByForm(page);            // raises when "cbbDestTable" is missing
//   dest.cbbLoadType->setCurrentText("Append");
#include "ui/UiUtil.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QsciScintilla;

namespace velmora {

class TUIPackage {
public:
    virtual ~TUIPackage() = default;
    virtual void InitByForm(QWidget* form) = 0;

protected:
    template <class T> static T* Required(QWidget* form, const char* name) {
        return FindControl<T>(form, QString::fromLatin1(name));
    }
    template <class T> static T* Optional(QWidget* form, const char* name) {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
};

// Schema label and combo of the source side.
class TSourceSchemaUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QLabel* lblSourceSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
};

// One source table with its sample grid.
class TTableSourceUIPackage : public TSourceSchemaUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QLabel* lblSourceTable = nullptr;
    QComboBox* cbbSourceTable = nullptr;
    QTableWidget* grdData = nullptr; // optional
};

// An SQL query with its sample grid.
class TQuerySourceUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QsciScintilla* edtSql = nullptr;
    QPushButton* btnGetFields = nullptr; // optional
    QTableWidget* grdData = nullptr;     // optional
};

// The tables of a source set, ticked in a grid.
class TSchemaChoiceUIPackage : public TSourceSchemaUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTableList = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

// Schema label and combo of the destination side.
class TDestSchemaUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QLabel* lblDestSchema = nullptr;
    QComboBox* cbbDestSchema = nullptr;
};

// One destination table, its load type and update key.
class TTableDestUIPackage : public TDestSchemaUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QComboBox* cbbDestTable = nullptr;
    QPushButton* btnNewTable = nullptr;
    QPushButton* btnRefreshTables = nullptr;
    QComboBox* cbbLoadType = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QComboBox* cbbUpdateKey = nullptr;
};

// The destination folder of a set and how all its tables are loaded.
class TSchemaContainUIPackage : public TDestSchemaUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTableList = nullptr; // optional
    QGroupBox* rgConvertType = nullptr;
    // The radio item whose caption is `text`; null when there is none.
    QRadioButton* ConvertTypeItem(const QString& text) const;
};

// The column map grid and its selection buttons.
class TFieldMapUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdFields = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

// The table map grid of a set-to-set conversion.
class TItemMapUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTables = nullptr;
};

// Which rows to convert.
class TConvertRowsSelectUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QLabel* lblSkipRows = nullptr;
};

// Errors to allow and the log file.
class TConvertMiscUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QSpinBox* edtErrorsToAllow = nullptr;
    QLineEdit* edtLogFile = nullptr;
    QToolButton* btnLogFile = nullptr; // optional
};

// Progress and output of a run; for sets also the overall bar and the
// per-table result grid.
class TConvertExecuteUIPackage : public TUIPackage {
public:
    explicit TConvertExecuteUIPackage(bool itemSet) : FItemSet(itemSet) {}
    void InitByForm(QWidget* form) override;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnSaveSession = nullptr;
    QTableWidget* grdTables = nullptr; // sets, optional
    QProgressBar* pbBatch = nullptr;   // sets
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QLabel* lblBatchPercent = nullptr;

private:
    bool FItemSet;
};

} // namespace velmora
