// Text that enters a one-line edit other than by typing (a paste from the
// clipboard, a drop, a middle click, the program) takes the rules typed text
// takes: the edit's letter case, its width (what does not fit is cut, with a
// beep), and no line break or tab: a run of control characters becomes one
// blank, and none is left at either end (a spreadsheet cell comes with a
// line break after it). Every one-line edit of the program keeps to them.
#pragma once

#include <QString>
#include <functional>

class QLineEdit;

namespace platform {

enum class LetterCase { AsTyped, Upper, Lower };

QString InLetterCase(LetterCase letterCase, const QString& text);

// The text without control characters (C0, DEL, C1 and the Unicode line
// and paragraph separators), in the letter case.
QString OneLineText(const QString& text, LetterCase letterCase = LetterCase::AsTyped);
bool HoldsControlCharacter(const QString& text);

// Puts text in place of the selection, or at the caret, as typed keys go in.
// A masked edit takes it through its mask, which sets its width.
void InsertAsTyped(QLineEdit& edit, const QString& text, LetterCase letterCase);
// The clipboard's text, the same way.
void PasteAsTyped(QLineEdit& edit, LetterCase letterCase);

// Makes edit take a paste (Ctrl+V or Shift+Insert, unless the edit's own
// key handling does that with PasteAsTyped), a drop or a middle click as
// above, and keeps a control character out of its text whatever puts it
// there (a context menu's paste, a program's setText). letterCase is asked
// at each paste: an edit's case may be set after it is made.
void KeepOneLine(QLineEdit* edit, std::function<LetterCase()> letterCase, bool takesPasteKeys = true);
void KeepOneLine(QLineEdit* edit, LetterCase letterCase = LetterCase::AsTyped);

}  // namespace platform
