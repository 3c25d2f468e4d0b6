/*
 * Message boxes titled with the application name, file dialogs driven by a pipe-separated filter
 * string, help-page lookup, opening files or links with the desktop, and automatic menu mnemonics.
 */
#include "ui/UiUtil.h"

#include "db/DBFTableCreator.h"
#include "ui/HelpWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QUrl>

namespace velmora {

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QCoreApplication::applicationName(), text);
}

void ShowError(QWidget* parent, const QString& text) {
    // Errors pass through WithFlavourNote, so a non-empty note from DBFFieldTypeNote is put on its
    // own line above the text; information messages never get it.
    QMessageBox::critical(parent, QCoreApplication::applicationName(), WithFlavourNote(text));
}

QString WithFlavourNote(const QString& text) {
    std::string note = DBFFieldTypeNote(text.toStdString());
    return note.empty() ? text : QString::fromStdString(note) + "\n" + text;
}

bool ConfirmOkCancel(QWidget* parent, const QString& text) {
    // Cancel is the default button, and only an explicit Ok returns true.
    return QMessageBox::question(parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

QString WrapAnywhere(const QString& text) {
    QString out;
    for (QChar c : text) {
        out += c;
        // A zero-width space after each slash lets a long path wrap after any separator in a
        // label.
        if (c == '/' || c == '\\') out += QChar(0x200B); // zero-width space
    }
    return out;
}

namespace {

QString CaseFreePattern(const QString& pattern) {
    QString out;
    for (QChar c : pattern) {
        // Letters with distinct cases become a bracket pair so the pattern matches either case,
        // e.g. "*.dbf" becomes "*.[dD][bB][fF]"; digits, symbols and caseless letters stay as they
        // are.
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
        else
            out += c;
    }
    return out;
}

} // namespace

QString QtFileFilter(const std::string& filter) {
    QStringList parts = QStr(filter).split('|');
    QStringList out;
    // The filter alternates description and patterns: "Tables|*.dbf;*.txt|All|*.*" gives "Tables
    // (*.[dD][bB][fF] *.[tT][xX][tT]);;All (*.*)"; a trailing description with no patterns is
    // dropped by the i + 1 bound.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
            patterns << CaseFreePattern(p.trimmed());
        out << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return out.join(";;");
}

QString WithDefaultExt(const QString& name, const std::string& ext) {
    // Adds ext only when the name has no suffix: "out" with "csv" becomes "out.csv", "out.txt"
    // stays; an empty name stays empty.
    if (name.isEmpty() || ext.empty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name + "." + QStr(ext);
}

namespace {

QString RunFileDialog(QWidget* parent, const std::string& filter, const std::string& ext,
                      const QString& caption, const QString& start, QFileDialog::AcceptMode mode) {
    QFileDialog dlg(parent, caption);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setNameFilter(QtFileFilter(filter));
    dlg.setDefaultSuffix(QStr(ext));
    // start may be a folder, opened as it is, or a file, whose folder is opened with the file's
    // name preselected.
    if (!start.isEmpty()) {
        QFileInfo file(start);
        dlg.setDirectory(file.isDir() ? file.absoluteFilePath() : file.absolutePath());
        if (!file.isDir()) dlg.selectFile(file.fileName());
    }
    // A cancelled dialog gives an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return WithDefaultExt(dlg.selectedFiles().first(), ext);
}

} // namespace

QString OpenFileName(QWidget* parent, const std::string& filter, const std::string& ext,
                     const QString& caption, const QString& start) {
    return RunFileDialog(parent, filter, ext, caption, start, QFileDialog::AcceptOpen);
}

QString SaveFileName(QWidget* parent, const std::string& filter, const std::string& ext,
                     const QString& caption, const QString& start) {
    return RunFileDialog(parent, filter, ext, caption, start, QFileDialog::AcceptSave);
}

QString HelpPagePath(const QString& topic) {
    QStringList roots;
    // Roots are tried in order: the environment variable when set, the help folders relative to
    // the executable, then the build-time source folder; the first root holding the topic as a
    // file wins, otherwise the result is empty.
    if (QByteArray env = qgetenv("VELMORA_HELP_DIR"); !env.isEmpty()) roots << QString::fromLocal8Bit(env);
    QString app = QCoreApplication::applicationDirPath();
    roots << app + "/../share/velmora/help" << app + "/share/velmora/help"
          << QStringLiteral(VELMORA_HELP_SOURCE_DIR);
    for (const QString& root : roots) {
        QFileInfo page(QDir(root).filePath(topic));
        if (page.isFile()) return page.absoluteFilePath();
    }
    return {};
}

void OpenHelpTopic(QWidget* parent, const QString& topic) {
    THelpWindow::ShowTopic(parent, topic);
}

void OpenWithShell(QWidget* parent, const QString& fileOrUrl) {
    // Text with a scheme or starting with "mailto:" opens as a URL; anything else opens as a local
    // path.
    QUrl url = fileOrUrl.contains("://") || fileOrUrl.startsWith("mailto:") ? QUrl(fileOrUrl)
                                                                            : QUrl::fromLocalFile(fileOrUrl);
    if (!QDesktopServices::openUrl(url)) ShowError(parent, "Can not open \"" + fileOrUrl + "\".");
}

} // namespace velmora

namespace velmora {

namespace {

void MnemonicsAmong(const QList<QAction*>& actions) {
    // The first pass collects letters already claimed by an '&'; the second gives each unmarked
    // action its first letter or digit not yet taken, e.g. with "&File" present, "Format" becomes
    // "F&ormat". Each submenu is handled by a recursive call with its own set of taken letters.
    QSet<QChar> taken;
    for (QAction* a : actions) {
        qsizetype at = a->text().indexOf('&');
        if (at >= 0 && at + 1 < a->text().size()) taken.insert(a->text()[at + 1].toLower());
    }
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        QString text = a->text();
        if (!text.contains('&'))
            for (qsizetype i = 0; i < text.size(); ++i) {
                QChar c = text[i].toLower();
                if (!c.isLetterOrNumber() || taken.contains(c)) continue;
                taken.insert(c);
                a->setText(text.left(i) + '&' + text.mid(i));
                break;
            }
        if (QMenu* sub = a->menu()) MnemonicsAmong(sub->actions());
    }
}

} // namespace

void AddMnemonics(QMenuBar* bar) {
    MnemonicsAmong(bar->actions());
}

} // namespace velmora
