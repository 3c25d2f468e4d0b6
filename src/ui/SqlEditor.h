// Sets up a QScintilla editor for SQL: the SQL lexer, a monospaced font and
// line numbers. Used by the SQL window, the SQL message window and the
// create-table dialog's SQL view.
#pragma once

class QsciScintilla;

namespace velmora {

void SetupSqlEditor(QsciScintilla* editor, bool readOnly = false);

} // namespace velmora
