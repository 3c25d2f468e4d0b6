/*
 * Dialog that shows the database type and server version of the connected source and target sides;
 * Copy puts that text on the clipboard.
 */
#include "ui/DBInfoDlg.h"

#include "app/DBObjectFactory.h"
#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "ui/UiUtil.h"
#include "ui_DBInfoDlg.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmora {

TDBInfoDlg::TDBInfoDlg(TDBObjectFactory* source, TDBObjectFactory* dest, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::DBInfoDlg>()), FSource(source), FDest(dest) {
    ui->setupUi(this);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(ui->memInfo->toPlainText()); });
}

TDBInfoDlg::~TDBInfoDlg() = default;

QString TDBInfoDlg::InfoText() const {
    std::string text;
    auto side = [&](TDBObjectFactory* f, const char* title) {
        // A side that is missing or not connected adds no text, so the box is empty when neither
        // side is connected.
        if (!f || !f->IsConnected()) return;
        std::string type = f->LogonAs<TDBLogon>()->LogonOption()->GetDBType(); // "Access", "DBF"
        text += std::string(title) + "\r\nDB Type: " + type +
                "\r\nVersion: " + f->GetConnection()->ServerVersion() + "\r\n\r\n";
    };
    side(FSource, "[Source DB]");
    side(FDest, "[Target DB]");
    return QStr(text);
}

void TDBInfoDlg::showEvent(QShowEvent* e) {
    // The text is rebuilt on every show, so reopening the dialog reflects connections made since.
    ui->memInfo->setPlainText(InfoText());
    QDialog::showEvent(e);
}

} // namespace velmora
