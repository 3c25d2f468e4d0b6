#pragma once
// The area packages: the controls of each area of a wizard page, bound by
// component name (see framework/UIPackage.h). A package that combines two
// parts (schema + table, schema + items, ...) binds both on the same form;
// the source and destination "set" packages hold the package of their
// item type, made by the session object factory.
//
//   TTableDestUIPackage dest;
//   dest.InitByForm(page);            // raises when "cbbDestTable" is missing
//   dest.Table.cbbLoadType->setCurrentText("Append");
#include "ui/framework/UIPackage.h"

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

// Schema label and combo of the source side, and the views box.
class TSourceSchemaUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QLabel* lblSourceSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
};

// One source table.
class TSourceTableUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QLabel* lblSourceTable = nullptr;
    QComboBox* cbbSourceTable = nullptr;
    QPushButton* btnShowSourceTableData = nullptr; // optional
};

class TTableSourceUIPackage : public TPartUIPackage {
public:
    TTableSourceUIPackage() = default;
    explicit TTableSourceUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    TSourceSchemaUIPackage Schema;
    TSourceTableUIPackage Table;
};

// An SQL query.
class TSourceQueryUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QsciScintilla* edtSql = nullptr;
    QPushButton* btnGetFields = nullptr; // optional
    QPushButton* btnRun = nullptr;       // optional
};

class TQuerySourceUIPackage : public TPartUIPackage {
public:
    TQuerySourceUIPackage() = default;
    explicit TQuerySourceUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    TSourceQueryUIPackage Query;
};

// A source area (table or query, by item type) with its sample grid.
class TShowDataSourceUIPackage : public TPartUIPackage {
public:
    explicit TShowDataSourceUIPackage(const TClassArgs& args);
    void InitByForm(QWidget* form) override;
    std::unique_ptr<TPartUIPackage> Inner;
    QTableWidget* grdData = nullptr; // optional
};

// The tables of a source set, ticked in a grid.
class TSourceItemsUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTableList = nullptr; // or "grdCollectionList"
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

class TSchemaChoiceUIPackage : public TPartUIPackage {
public:
    TSchemaChoiceUIPackage() = default;
    explicit TSchemaChoiceUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    TSourceSchemaUIPackage Schema;
    TSourceItemsUIPackage Items;
};

// The source area of N-to-1 and N-to-N: the set choice of the item type.
class TNItemSourceSetUIPackage : public TPartUIPackage {
public:
    explicit TNItemSourceSetUIPackage(const TClassArgs& args);
    void InitByForm(QWidget* form) override;
    std::unique_ptr<TPartUIPackage> Choice;
};

// Schema label and combo of the destination side.
class TDestSchemaUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QLabel* lblDestSchema = nullptr;
    QComboBox* cbbDestSchema = nullptr;
};

// One destination table, its load type and update key.
class TDestTableUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTableList = nullptr; // optional
    QComboBox* cbbDestTable = nullptr;
    QPushButton* btnNewTable = nullptr;
    QPushButton* btnRefreshTables = nullptr;
    QComboBox* cbbLoadType = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QComboBox* cbbUpdateKey = nullptr;
    QPushButton* btnShowTableData = nullptr;  // optional
    QPushButton* btnShowTableCount = nullptr; // optional
    QLabel* lblDestTableNote = nullptr;       // optional: says that the table is still to be made
};

class TTableDestUIPackage : public TPartUIPackage {
public:
    TTableDestUIPackage() = default;
    explicit TTableDestUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    TDestSchemaUIPackage Schema;
    TDestTableUIPackage Table;
};

// How all tables of a destination set are loaded.
class TDestBatchDBUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTableList = nullptr; // optional
    QGroupBox* rgConvertType = nullptr;
    // The radio item whose caption is `text`; null when there is none.
    QRadioButton* ConvertTypeItem(const QString& text) const;
};

class TSchemaContainUIPackage : public TPartUIPackage {
public:
    TSchemaContainUIPackage() = default;
    explicit TSchemaContainUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    TDestSchemaUIPackage Schema;
    TDestBatchDBUIPackage Batch;
};

// The destination area of N-to-N: the container of the item type.
class TNItemDestSetUIPackage : public TPartUIPackage {
public:
    explicit TNItemDestSetUIPackage(const TClassArgs& args);
    void InitByForm(QWidget* form) override;
    std::unique_ptr<TPartUIPackage> Contain;
};

// The column map grid and its selection buttons.
class TFieldMapUIPackage : public TPartUIPackage {
public:
    TFieldMapUIPackage() = default;
    explicit TFieldMapUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    QTableWidget* grdFields = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

// No item map (1-to-1, N-to-1).
class TNullItemMapUIPackage : public TPartUIPackage {
public:
    TNullItemMapUIPackage() = default;
    explicit TNullItemMapUIPackage(const TClassArgs&) {}
};

// Which columns of the table map grid hold a row's source table, its run
// result and its row count: the run writes them into the map's own grid.
struct TItemMapColumnConfig {
    int SourceColumn = -1;
    int ResultColumn = -1;
    int RowsColumn = -1;
    bool Valid() const { return SourceColumn >= 0 && ResultColumn >= 0 && RowsColumn >= 0; }
};

// The table map grid of a set-to-set conversion.
class TItemMapUIPackage : public TPartUIPackage {
public:
    enum { ColInclude, ColSource, ColDest, ColFields, ColResult, ColRows };
    TItemMapUIPackage() = default;
    explicit TItemMapUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    static TItemMapColumnConfig ColumnConfig() { return {ColSource, ColResult, ColRows}; }
    QTableWidget* grdTables = nullptr;
    QPushButton* btnSelectAll = nullptr;  // optional
    QPushButton* btnSelectNone = nullptr; // optional
};

// Which rows to convert.
class TConvertRowsSelectUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QLabel* lblSkipRows = nullptr;
};

// Errors to allow and the log file.
class TConvertMiscUIPackage : public TPartUIPackage {
public:
    void InitByForm(QWidget* form) override;
    QSpinBox* edtErrorsToAllow = nullptr;
    QLineEdit* edtLogFile = nullptr;
    QToolButton* btnLogFile = nullptr; // optional
};

// Progress and output of a run.
class TConvertExecuteUIPackage : public TPartUIPackage {
public:
    TConvertExecuteUIPackage() = default;
    explicit TConvertExecuteUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    QPushButton* btnView = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnSaveSession = nullptr;
};

// A set: also the per-table result grid when the form has one, else at
// least the overall bar with its labels.
class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    TNItemConvertExecuteUIPackage() = default;
    explicit TNItemConvertExecuteUIPackage(const TClassArgs&) {}
    void InitByForm(QWidget* form) override;
    QTableWidget* grdTables = nullptr;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QLabel* lblBatchPercent = nullptr;
    // The item map's grid and which of its columns take each table's result
    // and row count during a run (N-to-N; set by TBatchConvertUIPackage).
    QTableWidget* ItemMapGrid = nullptr;
    TItemMapColumnConfig ItemMapColumns;
};

// Registers the area packages with the class registry under the names the
// session object factory chooses.
void RegisterUIPackageClasses();

} // namespace velmora
