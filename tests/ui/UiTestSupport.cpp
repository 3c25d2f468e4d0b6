/*
 * Provides the window tests with one QApplication per process, a queue of answers for modal
 * windows, an event pump, logon of both database sides through the logon forms, and the class
 * registration the tests call. AnswerNextModal appends an action and arms a shared 5 ms timer. On
 * each tick the front action is handed to the active modal widget, but only if that widget is
 * visible and not yet marked answered. The timer stops once the queue is empty. An answer must
 * therefore be queued before the command that opens its box runs.
 */
#include "UiTestSupport.h"

#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "ui/DBLogonForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <deque>

namespace velmora::test {

// Returns at once when any Qt application already exists; argc and argv are static because
// QApplication keeps referring to them for as long as it lives.
void EnsureQtApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "ui_window_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole process
}

namespace {

// A function-local static, so the queue is built on first use and shared by every answer helper
// and by PendingModalAnswers.
std::deque<std::function<void(QWidget*)>>& Answers() {
    static std::deque<std::function<void(QWidget*)>> answers;
    return answers;
}

// The timer is made once on the first call; later calls only restart it after it stopped on an
// empty queue.
void Arm() {
    static QTimer* timer = nullptr;
    if (!timer) {
        timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            // A new box may reuse a freed one's address: mark what was answered.
            if (!modal || modal->property("answered").toBool() || !modal->isVisible() || Answers().empty()) {
                // With answers still queued, the tick just returns and polls again 5 ms later;
                // only an empty queue stops it.
                if (Answers().empty()) timer->stop();
                return;
            }
            // Marked before the action runs, so a box the action leaves open is not handed the
            // next answer too.
            modal->setProperty("answered", true);
            auto action = std::move(Answers().front());
            Answers().pop_front();
            action(modal);
        });
    }
    timer->start();
}

} // namespace

void AnswerNextModal(std::function<void(QWidget*)> action) {
    Answers().push_back(std::move(action));
    Arm();
}

// The text is recorded before any click; a modal that is not a message box, or has no button with
// that text, is closed instead, and either way the answer is used up.
void ClickOnNextBox(const QString& button, QString* text) {
    AnswerNextModal([button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        if (text) *text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == button) {
                b->click();
                return;
            }
        box->close();
    });
}

// On cancel, the dialog is closed and also rejected. A window that is not an input dialog is only
// closed.
void AnswerNextInput(const QString& value, bool cancel) {
    AnswerNextModal([value, cancel](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        if (!dlg || cancel) {
            w->close();
            if (dlg) dlg->reject();
            return;
        }
        dlg->setTextValue(value);
        dlg->accept();
    });
}

int PendingModalAnswers() {
    return static_cast<int>(Answers().size());
}

// Runs at least once even for ms = 0; deferred deletes are sent explicitly so objects queued with
// deleteLater are destroyed here.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}

// Both forms are owned by unique_ptr and deleted on return; because of &&, the DBF side is not
// connected when the Access connect fails.
bool TTwoSides::Logon(const std::string& dbfFormat) {
    auto* source = NewLogonForm("Access", nullptr);
    auto* dest = NewLogonForm("Dbf", nullptr);
    std::unique_ptr<QWidget> own1(source), own2(dest);
    source->SetLogon(Source.LogonAs<TDBLogon>(), "Source");
    dest->SetLogon(Dest.LogonAs<TDBLogon>(), "Dest");
    source->findChild<QLineEdit*>("edtAccessFile")->setText(QString::fromStdString(Nwind()));
    dest->findChild<QLineEdit*>("edtDbfPath")->setText(QString::fromStdString(DbfDir));
    dest->findChild<QComboBox*>("cbbDBFFormat")->setCurrentText(QString::fromStdString(dbfFormat));
    return source->Connect() && dest->Connect();
}

} // namespace velmora::test

#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "parse/ParseClassInit.h"
#include "ui/CreateTableDlg.h"

// Registers parse, provider, database and UI classes in this order, as one C-linkage entry point.
extern "C" void VelmoraTestRegisterClasses() {
    velmora::RegisterParseClasses();
    velmora::RegisterAccessProvider();
    velmora::RegisterDBFProvider();
    velmora::UAccessDBClassInit();
    velmora::UDBFDBClassInit();
    velmora::RegisterUiClasses();
}
