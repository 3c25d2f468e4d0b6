/*
 * Keeps an MDI area and a tab bar in step. Each tab stores its sub-window's pointer as tab data,
 * and that pointer is the only link from a tab to its window. AddChild creates the pair, the bar's
 * currentChanged activates and maximises the current tab's window, and each sub-window's destroyed
 * signal removes its tab through ChildDestroyed. The tab menu acts on the tab last right-clicked,
 * held in FClickedTab, and PagesChanged fires after each add and removal.
 */
#include "ui/MDIPager.h"

#include "ui/TabRenameDlg.h"
#include "ui/UiUtil.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>

namespace velmora {

namespace {

QMdiSubWindow* SubOfTab(const QTabBar* tabs, int index) {
    // The pointer was stored as a quintptr by AddChild; reading it is meaningful only while that
    // tab exists.
    return reinterpret_cast<QMdiSubWindow*>(tabs->tabData(index).value<quintptr>());
}

} // namespace

TMDIPager::TMDIPager(QMdiArea* area, QTabBar* tabs, QWidget* mainWindow)
    : QObject(mainWindow), FArea(area), FTabs(tabs), FMainWindow(mainWindow),
      FTabMenu(std::make_unique<QMenu>()), FRenameDlg(std::make_unique<TTabRenameDlg>(mainWindow)) {
    FTabMenu->setObjectName("pmTabs");
    FTabMenu->addAction("Close", this, [this] {
        if (QWidget* child = ChildAt(FClickedTab)) child->parentWidget()->close();
    });
    FTabMenu->addAction("Rename", this, [this] { RenameWithDialog(FClickedTab); });
    FTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    FTabs->setVisible(false);
    connect(FTabs, &QTabBar::customContextMenuRequested, this, &TMDIPager::TabRightClicked);
    connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
        // An index of -1 comes when the bar is emptied; then nothing is activated.
        if (QMdiSubWindow* sub = index >= 0 ? SubOfTab(FTabs, index) : nullptr) {
            FArea->setActiveSubWindow(sub);
            sub->showMaximized();
        }
    });
}

TMDIPager::~TMDIPager() = default;

QMdiSubWindow* TMDIPager::AddChild(QWidget* form, const QString& caption) {
    try {
        form->setWindowTitle(caption);
        QMdiSubWindow* sub = FArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(caption);
        // WA_DeleteOnClose makes closing destroy the window, and destroyed then removes its tab.
        connect(sub, &QObject::destroyed, this, [this, sub] { ChildDestroyed(sub); });
        int index = FTabs->addTab(caption);
        FTabs->setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(sub)));
        FTabs->setVisible(true);
        sub->showMaximized();
        FTabs->setCurrentIndex(index);
        FArea->setActiveSubWindow(sub);
        emit PagesChanged();
        return sub;
    } catch (const std::exception& e) {
        QMessageBox::critical(FMainWindow, "System Error",
                              QStr(e.what()) + "\n\nPlease report this problem to us.");
        return nullptr;
    }
}

int TMDIPager::PageCount() const {
    return FTabs->count();
}

void TMDIPager::ActivatePage(int index) {
    if (index >= 0 && index < FTabs->count()) FTabs->setCurrentIndex(index);
}

int TMDIPager::IndexOf(QMdiSubWindow* sub) const {
    for (int i = 0; i < FTabs->count(); ++i)
        if (SubOfTab(FTabs, i) == sub) return i;
    return -1;
}

QWidget* TMDIPager::ChildAt(int index) const {
    if (index < 0 || index >= FTabs->count()) return nullptr;
    return SubOfTab(FTabs, index)->widget();
}

QString TMDIPager::Caption(int index) const {
    return FTabs->tabText(index);
}

void TMDIPager::ChildDestroyed(QMdiSubWindow* sub) {
    int index = IndexOf(sub);
    // A sub-window without a tab is ignored, as in the second call for a window CloseAll already
    // handled.
    if (index < 0) return;
    // The tab to the left becomes active; the last one when the first closed.
    int next = index > 0 ? index - 1 : FTabs->count() - 2;
    {
        // Blocking keeps removeTab's own currentChanged from activating a neighbour. The chosen
        // tab is then activated explicitly, because setCurrentIndex emits nothing when the index
        // does not change.
        QSignalBlocker block(FTabs);
        FTabs->removeTab(index);
    }
    if (FTabs->count() == 0)
        FTabs->setVisible(false);
    else {
        // Example: with three tabs and the first closed, next is 1, which after removal is the
        // former third tab, the last one.
        FTabs->setCurrentIndex(next);
        QMdiSubWindow* s = SubOfTab(FTabs, next);
        FArea->setActiveSubWindow(s);
        s->showMaximized();
    }
    emit PagesChanged();
}

bool TMDIPager::CloseAll() {
    for (int i = FTabs->count() - 1; i >= 0; --i) {
        QMdiSubWindow* sub = SubOfTab(FTabs, i);
        // Making the tab current shows the child before close, in case it asks about unsaved work.
        FTabs->setCurrentIndex(i);
        if (!sub->close()) return false;
        ChildDestroyed(sub); // the window itself goes at the next event loop turn
    }
    return true;
}

void TMDIPager::Rename(int index, const QString& name) {
    // Out-of-range indexes and blank names are ignored; a non-blank name is stored untrimmed.
    if (index < 0 || index >= FTabs->count() || name.trimmed().isEmpty()) return;
    FTabs->setTabText(index, name);
    QMdiSubWindow* sub = SubOfTab(FTabs, index);
    sub->setWindowTitle(name);
    sub->widget()->setWindowTitle(name);
}

void TMDIPager::RenameWithDialog(int index) {
    if (index < 0 || index >= FTabs->count()) return;
    FRenameDlg->SetCurrentName(FTabs->tabText(index));
    if (FRenameDlg->exec() == QDialog::Accepted) Rename(index, FRenameDlg->NewName());
}

void TMDIPager::TabRightClicked(const QPoint& pos) {
    // tabAt gives -1 outside any tab, and then no menu opens.
    FClickedTab = FTabs->tabAt(pos);
    if (FClickedTab < 0) return;
    FTabs->setCurrentIndex(FClickedTab);
    FTabMenu->popup(FTabs->mapToGlobal(pos));
}

} // namespace velmora
