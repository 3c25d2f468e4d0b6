#include "ui/HelpWindow.h"

#include "ui/UiUtil.h"
#include "ui_HelpWindow.h"

#include <QPointer>
#include <QUrl>

namespace velmora {

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::HelpWindow>()) {
    ui->setupUi(this);
    // Not modal: help is read beside the window it explains.
    setModal(false);
    connect(ui->btnBack, &QPushButton::clicked, ui->txtPage, &QTextBrowser::backward);
    connect(ui->btnForward, &QPushButton::clicked, ui->txtPage, &QTextBrowser::forward);
    connect(ui->txtPage, &QTextBrowser::backwardAvailable, ui->btnBack, &QWidget::setEnabled);
    connect(ui->txtPage, &QTextBrowser::forwardAvailable, ui->btnForward, &QWidget::setEnabled);
    connect(ui->btnContents, &QPushButton::clicked, this, [this] {
        QString index = HelpPagePath("index.html");
        if (!index.isEmpty()) ui->txtPage->setSource(QUrl::fromLocalFile(index));
    });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->txtPage, &QTextBrowser::sourceChanged, this, [this] {
        QString title = ui->txtPage->documentTitle();
        setWindowTitle(title.isEmpty() ? QString("Help") : title);
    });
    ui->btnBack->setEnabled(false);
    ui->btnForward->setEnabled(false);
}

THelpWindow::~THelpWindow() = default;

void THelpWindow::ShowPage(const QString& path) {
    ui->txtPage->setSource(QUrl::fromLocalFile(path));
    show();
    raise();
    activateWindow();
}

QString THelpWindow::CurrentPage() const {
    return ui->txtPage->source().toLocalFile();
}

THelpWindow* THelpWindow::ShowTopic(QWidget* parent, const QString& topic) {
    QString page = HelpPagePath(topic);
    if (page.isEmpty()) {
        ShowError(parent, "Help page \"" + topic + "\" not found.");
        return nullptr;
    }
    // One window for the program, owned by the top window it was first
    // opened from so that it closes with the program.
    // A modal dialog blocks windows that are not its own: the window moves
    // under the one it is asked from.
    static QPointer<THelpWindow> window;
    QWidget* owner = parent ? parent->window() : nullptr;
    if (!window)
        window = new THelpWindow(owner);
    else if (window->parentWidget() != owner)
        window->setParent(owner, window->windowFlags());
    window->ShowPage(page);
    return window;
}

} // namespace velmora
