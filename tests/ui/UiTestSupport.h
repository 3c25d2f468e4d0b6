// Shared pieces of the window tests: one Qt application per process, the two
// database sides over the real providers, logging on through the logon
// forms, and answering the modal boxes a command shows.
#pragma once
#include "app/DBObjectFactory.h"
#include "support/TestEnv.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace velmora::test {

// The process's QApplication (made on first call, offscreen).
void EnsureQtApp();

// Calls `action` with the next modal window that appears while the caller
// runs a command that opens it; returns the window's text by `seen` when a
// message box. Several answers queue in order.
void AnswerNextModal(std::function<void(QWidget*)> action);
// Clicks the button whose text is `button` (ignoring "&") on the next modal
// message box and records its text into `text` (may be null).
void ClickOnNextBox(const QString& button, QString* text = nullptr);
// Accepts the next input dialog with `value`, or cancels it when `cancel`.
void AnswerNextInput(const QString& value, bool cancel = false);
// Modal answers still waiting (a test that expected a box checks this is 0).
int PendingModalAnswers();
// Runs pending events (deferred deletes included).
void Pump(int ms = 0);

// The Access source on nwind.mdb and a DBF target folder, connected through
// the logon forms' Connect as a user would.
struct TTwoSides {
    TDBObjectFactory Source{"Access"};
    TDBObjectFactory Dest{"Dbf"};
    std::string DbfDir = MakeTempDir("velmora-ui-dbf");
    std::string Nwind() const { return FixturesDir() + "/access/real/nwind.mdb"; }
    // Connects both through their logon forms; false when a connect failed.
    bool Logon(const std::string& dbfFormat = "VisualFoxPro");
};

} // namespace velmora::test
