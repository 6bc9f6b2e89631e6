/*
 * Makes pasted, dropped and middle-clicked text enter a line edit as one line, in the edit's
 * letter case and within its width. A guard object filters the edit's events and sends these three
 * through InsertAsTyped, which cleans the text with OneLineText, cuts it and inserts it. Text that
 * gets in by another way is caught by the guard's textChanged slot, which writes a cleaned copy
 * back but leaves the case alone. The letter case is asked of a callback at each insertion, so it
 * may change during the edit's life.
 */
#include "platform/qtgui/one_line_entry.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "platform/charset/one_line_text.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"

namespace platform {

namespace {

// The two separators have Unicode categories of their own, so the test for Other_Control does not
// cover them.
bool isControl(QChar c) {
  return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Watches one edit; a child of it, so it goes with it.
class OneLineGuard : public QObject {
 public:
  OneLineGuard(QLineEdit* edit, std::function<LetterCase()> letterCase, bool takesPasteKeys)
      : QObject(edit), edit_(edit), letterCase_(std::move(letterCase)), takesPasteKeys_(takesPasteKeys) {
    edit->installEventFilter(this);
    // Whatever else put a control character in, it goes at once: the caret
    // stays where it was, as far as the text still reaches.
    QObject::connect(edit, &QLineEdit::textChanged, this, guardedSlot([edit](const QString& text) {
                       // The setText below fires textChanged again; that nested call finds no
                       // control character and returns here, which ends the recursion.
                       if (!HoldsControlCharacter(text)) return;
                       // Read before setText, which moves the caret to the end of the text.
                       const int caret = edit->cursorPosition();
                       const QString clean = OneLineText(text);
                       edit->setText(clean);
                       edit->setCursorPosition(std::min(caret, static_cast<int>(clean.size())));
                     }));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || edit_->isReadOnly() || !edit_->isEnabled()) return false;
    bool taken = false;
    // If take throws, the exception is shown and taken stays false, so the edit handles the event
    // itself.
    guarded([&] { taken = take(event); });
    return taken;
  }

 private:
  bool take(QEvent* event) {
    switch (event->type()) {
      case QEvent::KeyPress:
        // With takesPasteKeys_ off the key passes through, for an edit whose own key handling does
        // the paste.
        if (!takesPasteKeys_ || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
        PasteAsTyped(*edit_, letterCase_());
        return true;
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection()) return false;
        // With the selection dropped and the caret put under the pointer, the text goes in there
        // and replaces nothing.
        edit_->deselect();
        edit_->setCursorPosition(edit_->cursorPositionAt(mouse->position().toPoint()));
        InsertAsTyped(*edit_, clipboard->text(QClipboard::Selection), letterCase_());
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A move inside the edit is its own text, already one line.
        if (drop->source() == edit_ || !drop->mimeData()->hasText()) return false;
        edit_->deselect();
        edit_->setCursorPosition(edit_->cursorPositionAt(drop->position().toPoint()));
        InsertAsTyped(*edit_, drop->mimeData()->text(), letterCase_());
        drop->acceptProposedAction();
        edit_->setFocus(Qt::MouseFocusReason);
        return true;
      }
      default:
        return false;
    }
  }

  QLineEdit* edit_;
  std::function<LetterCase()> letterCase_;
  bool takesPasteKeys_;
};

}  // namespace

QString InLetterCase(LetterCase letterCase, const QString& text) {
  switch (letterCase) {
    case LetterCase::Upper: return text.toUpper();
    case LetterCase::Lower: return text.toLower();
    default: return text;
  }
}

bool HoldsControlCharacter(const QString& text) { return std::any_of(text.begin(), text.end(), isControl); }

QString OneLineText(const QString& text, LetterCase letterCase) {
  // Text without control characters skips the byte rule, so blanks at its ends stay.
  if (!HoldsControlCharacter(text)) return InLetterCase(letterCase, text);
  // The rule is the byte strings' (one for the whole system): the control
  // characters that UTF-8 writes in more than one byte are first made line
  // breaks.
  QString marked = text;
  // U+0085, for example, is the two bytes C2 85 in UTF-8; as a line feed it is one byte that the
  // byte rule knows.
  for (QChar& c : marked)
    if (isControl(c)) c = QLatin1Char('\n');
  const QByteArray bytes = marked.toUtf8();
  const std::string one =
      platform::OneLineText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return InLetterCase(letterCase, QString::fromUtf8(one.data(), static_cast<qsizetype>(one.size())));
}

void InsertAsTyped(QLineEdit& edit, const QString& text, LetterCase letterCase) {
  if (edit.isReadOnly()) return;
  QString clean = OneLineText(text, letterCase);
  if (edit.inputMask().isEmpty()) {
    // Selected characters count as free, since the insertion replaces them. The length is taken
    // after the case change, which can lengthen a text. With a maximum of 8 and an empty edit,
    // "SMITH JONES" (11) is cut to "SMITH JO".
    const int room = edit.maxLength() - static_cast<int>(edit.text().size() - edit.selectedText().size());
    if (clean.size() > room) {
      currentInteraction().beep(Sound::standard);
      clean.truncate(std::max(0, room));
    }
  }
  // Empty text still goes on when there is a selection: the insertion then just removes the
  // selected text.
  if (clean.isEmpty() && !edit.hasSelectedText()) return;
  edit.insert(clean);
}

void PasteAsTyped(QLineEdit& edit, LetterCase letterCase) {
  InsertAsTyped(edit, QGuiApplication::clipboard()->text(), letterCase);
}

void KeepOneLine(QLineEdit* edit, std::function<LetterCase()> letterCase, bool takesPasteKeys) {
  // The edit owns the guard as its parent. A second call adds another guard and does not replace
  // the first.
  new OneLineGuard(edit, std::move(letterCase), takesPasteKeys);
}

void KeepOneLine(QLineEdit* edit, LetterCase letterCase) {
  KeepOneLine(edit, [letterCase] { return letterCase; });
}

}  // namespace platform
