/*
 * Prepares a QScintilla widget for SQL: a monospaced 10-point font, SQL highlighting, a
 * line-number margin, brace matching and optional read-only mode.
 */
#include "ui/SqlEditor.h"

#include <QFontDatabase>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace velmora {

void SetupSqlEditor(QsciScintilla* editor, bool readOnly) {
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    // Falls back to the system fixed font when the named font doesn't resolve to a fixed-pitch
    // one.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    // Parented to the editor, which owns it from then on.
    auto* lexer = new QsciLexerSQL(editor);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    editor->setLexer(lexer);
    editor->setUtf8(true);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The margin width is measured from the sample text, which leaves room for five digits.
    editor->setMarginWidth(0, "00000");
    editor->setMarginsFont(font);
    editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor->setReadOnly(readOnly);
}

} // namespace velmora
