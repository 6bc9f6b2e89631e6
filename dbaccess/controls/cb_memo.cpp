/*
 * Binds a multi-line text editor to a memo or character field. Scatter copies the field into the
 * editor and Gather stores it back, converting between the OEM and ANSI character sets when the
 * globals ask for it. The editor holds a line end as one character and the stored text as two, so
 * the text accessors and the length checks work between both forms. Typed keys and pastes take
 * separate paths, each applying the letter case and the length limit itself.
 */
#include "dbaccess/controls/cb_memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <algorithm>
#include <vector>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_env.h"
#include "platform/charset/charset.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/one_line_entry.h"
#include "platform/qttext/qttext.h"

namespace dbaccess {

TCBMemo::TCBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      TCBControl(
          this, [this] { Scatter(); }, [this] { Gather(); }, [this] { clear(); }) {
    // Tab leaves the memo as it leaves an edit; a stored field never holds one.
    setTabChangesFocus(true);
    // The signal also comes for text set by code, so loading and the undo by Escape pass through
    // here as well.
    QObject::connect(this, &QPlainTextEdit::textChanged, this, platform::guardedSlot([this] {
                         ChangeRequest();
                         changedSinceEntry_ = true;
                         if (OnChange) OnChange(this);
                     }));
}

namespace {

// The editor keeps a line end as one LF; stored memo text keeps CR LF.
QString withEditorLineEnds(QString text) {
    // The pairs go first: with single CRs replaced before them, each CR LF would become two line
    // ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// "ab", a line end and "cd" are 5 characters in the editor and 6 when stored.
int storedLength(const QString& shown) { return static_cast<int>(shown.size() + shown.count(QLatin1Char('\n'))); }

}  // namespace

std::string TCBMemo::Text() const {
    if (OneLine) return platform::toAnsi(platform::OneLineText(toPlainText()));
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return platform::toAnsi(text);
}

void TCBMemo::SetText(const std::string& text) {
    const QString shown = platform::fromAnsi(text);
    setPlainText(OneLine ? platform::OneLineText(shown) : withEditorLineEnds(shown));
}

void TCBMemo::Scatter() {
    FlagScope loading(loading_);
    std::string data = Text();
    if (TCBDataSource* src = BoundSource()) {
        platform::guarded([&] {
            // One byte more than the field, all zero, so that a completely filled field still ends
            // in a terminator for the assign below.
            std::vector<char> buffer(static_cast<std::size_t>(std::max(0, src->FieldLength(FieldName))) + 1, '\0');
            src->CopyMemoField(FieldName, buffer.data());
            data.assign(buffer.data());
            // A character field comes padded to its width: the blanks are
            // no text, and would leave no room for any.
            if (src->FieldType(FieldName) == 'C')
                while (!data.empty() && data.back() == ' ') data.pop_back();
            if (TCBGlobals().OEMConvert()) data = platform::OemToAnsiText(data);
        });
    }
    SetText(data);
    if (OnScatter) OnScatter(this);
    document()->setModified(false);
}

void TCBMemo::Gather() {
    document()->setModified(false);
    if (isReadOnly()) return;
    // Runs before the text is read, so what the handler changes in the memo is stored too.
    if (OnGather) OnGather(this);
    if (TCBDataSource* src = BoundSource()) {
        std::string data = Text();
        if (TCBGlobals().OEMConvert()) data = platform::AnsiToOemText(data);
        src->ReplaceMemo(FieldName, data);
    }
}

void TCBMemo::focusInEvent(QFocusEvent* event) {
    entryText_ = toPlainText();
    changedSinceEntry_ = false;
    QPlainTextEdit::focusInEvent(event);
}

void TCBMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && changedSinceEntry_) {
        setPlainText(entryText_);
        // Setting the text has just raised the flag again through textChanged. Cleared here, it
        // lets a second Escape pass on to the base class.
        changedSinceEntry_ = false;
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool lineEnd = typed == QLatin1String("\r");
    // Backspace and other control characters are not printable, so they still work in a full memo.
    const bool printable = !typed.isEmpty() && (typed.at(0).isPrint() || lineEnd);
    // A line end is stored as CR LF: two characters.
    if (printable && MaxLength > 0 && RoomLeft() < (lineEnd ? 2 : typed.size())) {
        // The memo is full: the key is refused, aloud.
        platform::currentInteraction().beep(platform::Sound::standard);
        event->accept();
        return;
    }
    if (printable && CharCase != TEditCharCase::ecNormal) {
        // The key event's text cannot be changed in place, so a copy carries the converted letter.
        QKeyEvent converted(event->type(), event->key(), event->modifiers(), ApplyCharCase(CharCase, typed),
                            event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&converted);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

int TCBMemo::RoomLeft() const {
    const QTextCursor cursor = textCursor();
    // In stored characters: each line end counts two.
    QString selected = cursor.selectedText();
    // Qt gives the line ends of a selection as paragraph separators, which storedLength would
    // count as one. With a limit of 10, 6 stored characters and 4 of them selected, 8 fit.
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return MaxLength - (storedLength(toPlainText()) - storedLength(selected));
}

void TCBMemo::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    QString text = OneLine ? platform::OneLineText(source->text(), LetterCaseOf(CharCase))
                           : ApplyCharCase(CharCase, withEditorLineEnds(source->text()));
    if (MaxLength > 0 && storedLength(text) > RoomLeft()) {
        platform::currentInteraction().beep(platform::Sound::standard);
        // Cut where what is left fits, a line end counting two.
        int fits = 0;
        // With room for 4, "ab", a line end and "cd" use 1, 2, 4 and then 5, so the cut keeps "ab"
        // and the line end.
        for (int used = 0; fits < text.size(); ++fits) {
            used += text.at(fits) == QLatin1Char('\n') ? 2 : 1;
            if (used > RoomLeft()) break;
        }
        text.truncate(fits);
    }
    if (!text.isEmpty()) insertPlainText(text);
}

}  // namespace dbaccess
