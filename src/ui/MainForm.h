// The main window: menus and toolbar, the left panel with the object trees
// of the source and the target database, the SQL windows as tabbed MDI
// children, and the logon and logoff flows.
//
//   TMainForm form(app.SourceDBObjectFactory(), app.DestDBObjectFactory());
//   form.show();   // the first show runs the logon flow when needed
#pragma once
#include "ui/StartTaskDlg.h"

#include <QMainWindow>

#include <memory>
#include <string>

namespace Ui {
class MainForm;
}
class QTabBar;
class QToolButton;

namespace velmora {

class TDBFacade;
class TDBObjectFactory;
class TDBObjectView;
class TDBToDBLogonForm;
class TMDIPager;
class TSqlForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(TDBObjectFactory* source, TDBObjectFactory* dest, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The logon flow: closes the open SQL windows first (they belong to the
    // current logon), shows the logon dialog, then sets everything from the
    // real connection states. Returns whether both sides are connected.
    bool Logon();
    // The logoff flow: closes the child windows (asking about unsaved work;
    // false when the user kept one), then disconnects both sides.
    bool Logoff();
    bool LoggedOn() const;
    // Menus, trees, tab captions and title from the connection states.
    void RefreshLogonState();

    // New SQL windows on a side, empty, with a file loaded, or running a
    // statement ("show rows").
    TSqlForm* NewQuery(bool source);
    TSqlForm* OpenSqlFile(bool source, const QString& fileName);
    TSqlForm* ShowRows(bool source, const std::string& statement);
    // The trees' "View Table Data".
    void ViewTableData(bool source);

    TMDIPager* Pager() const { return FPager.get(); }
    TDBToDBLogonForm* LogonDialog();
    TDBObjectView* SourceView() const { return FSourceView.get(); }
    TDBObjectView* TargetView() const { return FTargetView.get(); }
    QTabBar* ChildTabs() const { return FTabs; }
    // "Source Access:" / "Target DBF:".
    QString SideCaption(bool source) const;
    // A statement runs in one of the SQL windows.
    bool AnyRunning() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // A wizard command and an open-session command per conversion kind.
    void CreateKindActions();
    void CreateToolbar();
    // Mnemonics on every menu item and the usual shortcuts.
    void AddShortcuts();
    void ConnectActions();
    void UpdateActions();
    void FirstShow();
    void ShowStartTask();
    TSqlForm* AddSqlForm(bool source, const QString& caption);
    TDBObjectFactory* Factory(bool source) const { return source ? FSource : FDest; }
    std::string ProviderName(bool source) const;

    std::unique_ptr<Ui::MainForm> ui;
    TDBObjectFactory* FSource;
    TDBObjectFactory* FDest;
    std::unique_ptr<TDBFacade> FSourceFacade;
    std::unique_ptr<TDBFacade> FDestFacade;
    std::unique_ptr<TDBToDBLogonForm> FLogonForm;
    std::unique_ptr<TMDIPager> FPager;
    std::unique_ptr<TDBObjectView> FSourceView;
    std::unique_ptr<TDBObjectView> FTargetView;
    QTabBar* FTabs = nullptr;
    QList<QToolButton*> FLogonButtons;
    QList<QAction*> FWizardActions;     // in catalogue order
    QList<QAction*> FSessionActions;    // in catalogue order
    QList<QAction*> FTreeWizardActions; // the trees' popups: from the selected table
    bool FShown = false;
    bool FStartTaskShown = false;
};

} // namespace velmora
