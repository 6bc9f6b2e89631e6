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
#include "platform/qttext/qttext.h"

namespace dbaccess {

TCBMemo::TCBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      TCBControl(
          this, [this] { Scatter(); }, [this] { Gather(); }, [this] { clear(); }) {
    // Tab leaves the memo as it leaves an edit; a stored field never holds one.
    setTabChangesFocus(true);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, platform::guardedSlot([this] {
                         ChangeRequest();
                         changedSinceEntry_ = true;
                         if (OnChange) OnChange(this);
                     }));
}

std::string TCBMemo::Text() const { return platform::toAnsi(toPlainText()); }

void TCBMemo::SetText(const std::string& text) { setPlainText(platform::fromAnsi(text)); }

void TCBMemo::Scatter() {
    FlagScope loading(loading_);
    std::string data = Text();
    if (TCBDataSource* src = BoundSource()) {
        platform::guarded([&] {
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
        changedSinceEntry_ = false;
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\r"));
    if (printable && MaxLength > 0 && RoomLeft() < typed.size()) {
        // The memo is full: the key is refused, aloud.
        platform::currentInteraction().beep(platform::Sound::standard);
        event->accept();
        return;
    }
    if (printable && CharCase != TEditCharCase::ecNormal) {
        QKeyEvent converted(event->type(), event->key(), event->modifiers(), ApplyCharCase(CharCase, typed),
                            event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QPlainTextEdit::keyPressEvent(&converted);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

int TCBMemo::RoomLeft() const {
    const QTextCursor cursor = textCursor();
    const int length = static_cast<int>(toPlainText().size());
    return MaxLength - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

void TCBMemo::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    QString text = ApplyCharCase(CharCase, source->text());
    if (MaxLength > 0 && text.size() > RoomLeft()) {
        platform::currentInteraction().beep(platform::Sound::standard);
        text.truncate(std::max(0, RoomLeft()));
    }
    if (!text.isEmpty()) insertPlainText(text);
}

}  // namespace dbaccess
