// Small helpers shared by the windows: text conversion, finding a control by
// its component name, message boxes with the program's captions, the hourglass
// cursor, file dialogs built from "Description|*.ext" filters, and help pages.
//
//   auto* btn = FindControl<QPushButton>(form, "btnConnect");
//   QString f = OpenFileName(this, "Sql File (*.sql)|*.sql", "sql");
#pragma once
#include "platform/Exception.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <string>

class QMenuBar;

namespace velmora {

inline QString QStr(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string StdStr(const QString& s) {
    return s.toStdString();
}

// The control named `name` inside `form`; raises "Can not find '<name>' in
// '<form>'" when it is missing or of another kind.
template <class T> T* FindControl(QWidget* form, const QString& name) {
    T* w = form->findChild<T*>(name);
    if (!w) throw Exception("Can not find '" + StdStr(name) + "' in '" + StdStr(form->objectName()) + "'");
    return w;
}

void ShowMessage(QWidget* parent, const QString& text);
// An error box; the text goes through WithFlavourNote.
void ShowError(QWidget* parent, const QString& text);
// An error text as users read it: the engine's refusal of a field type gets
// a line in front naming the DBF flavour as users know it and what it holds.
QString WithFlavourNote(const QString& text);
// OK/Cancel question; true on OK.
bool ConfirmOkCancel(QWidget* parent, const QString& text);

// The hourglass while the guard lives.
class THourGlass {
public:
    THourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourGlass() { QApplication::restoreOverrideCursor(); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

// `text` with a break chance after every "/" and backslash, so that a word-wrapped
// label can break a long path (shown the same).
QString WrapAnywhere(const QString& text);

// "Sql File (*.sql)|*.sql" as a Qt filter whose patterns match without regard
// to case ("Sql File (*.sql) (*.[sS][qQ][lL])").
QString QtFileFilter(const std::string& filter);
// `name` with ".<ext>" appended when it has no extension of its own.
QString WithDefaultExt(const QString& name, const std::string& ext);
// File dialogs over a "Description|patterns" filter; the default extension is
// appended to a typed name without one. They start at `start` (a file, or
// the folder of one that does not exist yet) when given. "" when cancelled.
QString OpenFileName(QWidget* parent, const std::string& filter, const std::string& ext,
                     const QString& caption = {}, const QString& start = {});
QString SaveFileName(QWidget* parent, const std::string& filter, const std::string& ext,
                     const QString& caption = {}, const QString& start = {});

// Help pages live under share/velmora/help beside the program's prefix (or
// the source tree while developing). The full path of a topic ("" when the
// page does not exist).
QString HelpPagePath(const QString& topic);
// Gives every item of a menu bar (menus and their actions, submenus too) an
// Alt mnemonic: the first letter of its caption not yet taken among its
// siblings; a caption that already holds "&" keeps it.
void AddMnemonics(QMenuBar* bar);
// Shows the topic in the program's help window (no browser needed); a
// missing page gets a message.
void OpenHelpTopic(QWidget* parent, const QString& topic);
// Opens a file or URL with the desktop's handler; a failure gets a message.
void OpenWithShell(QWidget* parent, const QString& fileOrUrl);

} // namespace velmora
