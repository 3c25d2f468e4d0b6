// The child windows of the main window: each child lives maximised in the
// main window's MDI area and has one tab in a tab bar that works as a task
// bar. Closing a child frees its tab and activates the tab to its left (the
// last tab when the first was closed); the tab bar hides when no tab is left.
//
//   TMDIPager pager(mdiArea, tabBar, mainWindow);
//   pager.AddChild(new TSqlForm, "Source Access: Query");
//   pager.CloseAll();   // false when a child refused to close
#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

namespace velmora {

class TTabRenameDlg;

class TMDIPager : public QObject {
    Q_OBJECT
public:
    TMDIPager(QMdiArea* area, QTabBar* tabs, QWidget* mainWindow);
    ~TMDIPager() override;

    // Shows `form` as a maximised child with a tab captioned `caption`; the
    // pager takes ownership. A failure shows a "System Error" box; then null.
    QMdiSubWindow* AddChild(QWidget* form, const QString& caption);
    int PageCount() const;
    void ActivatePage(int index);
    // Closes every child, last first; false when one refused (it stays open,
    // with the children left of it).
    bool CloseAll();
    // The child widget tied to tab `index`.
    QWidget* ChildAt(int index) const;
    QString Caption(int index) const;
    // Renames tab `index` and its child; a blank name changes nothing.
    void Rename(int index, const QString& name);
    // Asks the user for a new name of tab `index` (the tab popup's "Rename").
    void RenameWithDialog(int index);
    QMenu* TabMenu() const { return FTabMenu.get(); }
    TTabRenameDlg* RenameDialog() const { return FRenameDlg.get(); }

signals:
    void PagesChanged();

private:
    int IndexOf(QMdiSubWindow* sub) const;
    void ChildDestroyed(QMdiSubWindow* sub);
    void TabRightClicked(const QPoint& pos);

    QMdiArea* FArea;
    QTabBar* FTabs;
    QWidget* FMainWindow;
    std::unique_ptr<QMenu> FTabMenu;
    std::unique_ptr<TTabRenameDlg> FRenameDlg;
    int FClickedTab = -1;
};

} // namespace velmora
