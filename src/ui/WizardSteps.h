#pragma once
// The pages of a conversion wizard: plain Designer forms whose controls
// carry the component names the area packages bind (see UIPackages.h). The
// controllers of the session fill, read and check them; a page only knows
// its form.
//
//   auto* page = new TSetTableDlg;
//   package.DestAreaUIPackage->InitByForm(page);
#include "ui/UIPackages.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace velmora {

class TConvertSession;
class TFieldMapView;

class TWizardStep : public QWidget {
    Q_OBJECT
public:
    explicit TWizardStep(const QString& name);
};

// A source table with its first rows ("Max show 10 records in this grid").
class TOpenTableDlg : public TWizardStep {
    Q_OBJECT
public:
    TOpenTableDlg();
    QComboBox* TableBox() const;
};

// An SQL query with its first rows; "Show Data" reads the columns again.
class TOpenQueryDlg : public TWizardStep {
    Q_OBJECT
public:
    TOpenQueryDlg();
    // Types the text into the editor.
    void SetSql(const QString& sql);
};

// A check-box list of the source tables of a set.
class TSelectSourceDBSchemaDlg : public TWizardStep {
    Q_OBJECT
public:
    TSelectSourceDBSchemaDlg();
    QTableWidget* Grid() const;
};

// One destination table, its load type and the column map.
class TSetTableDlg : public TWizardStep {
    Q_OBJECT
public:
    TSetTableDlg();
    QComboBox* TableBox() const;
    QComboBox* LoadTypeBox() const;
};

// The destination folder of a set and how its tables are loaded.
class TSelectDestDBSchemaDlg : public TWizardStep {
    Q_OBJECT
public:
    TSelectDestDBSchemaDlg();
};

// Summary text, which rows to convert, errors to allow and the log file.
class TSummaryDlg : public TWizardStep {
    Q_OBJECT
public:
    TSummaryDlg();
    QPlainTextEdit* Memo() const;
    // "Verify the written rows after each item": a choice for the run
    // started here, not an option of the session.
    QCheckBox* VerifyBox() const;
    // The session's description into the summary memo.
    virtual void ShowSession(const TConvertSession& session);
};

} // namespace velmora
