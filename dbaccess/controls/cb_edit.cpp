#include "dbaccess/controls/cb_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/controls/edit_mask.h"
#include "dbaccess/mask_text.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/one_line_entry.h"
#include "platform/qttext/qttext.h"

namespace dbaccess {

TCBEdit::TCBEdit(QWidget* parent)
    : QLineEdit(parent),
      TCBControl(
          this, [this] { Scatter(); }, [this] { Gather(); }, [this] { clear(); }) {
    setMaxLength(255);
    QObject::connect(this, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString&) { Changed(); }));
    // Ctrl+V goes through keyPressEvent, which keeps the key for OnActionKey.
    platform::KeepOneLine(this, [this] { return LetterCaseOf(CharCase); }, false);
}

std::string TCBEdit::Text() const {
    if (editMask_.empty()) return platform::toAnsi(text());
    return MaskedValue(editMask_, ShownText());
}

std::string TCBEdit::ShownText() const {
    if (editMask_.empty()) return platform::toAnsi(text());
    // The unfilled places count as blanks, as the original's text did.
    QString shown = displayText();
    const QString mask = inputMask();
    if (!mask.isEmpty()) shown.replace(mask.back(), QLatin1Char(' '));
    return platform::toAnsi(shown);
}

void TCBEdit::SetEditMask(const std::string& mask) {
    editMask_ = mask;
    setInputMask(platform::fromAnsi(QtInputMask(mask)));
}

void TCBEdit::Reformat(const std::string& text) {
    if (text == Text() || text == ShownText()) return;
    FlagScope reformatting(reformatting_);
    SetText(text);
}

namespace {

// The edit whose refusal is under way, from the focus-out until its message
// has been answered.
QPointer<TCBEdit>& refusingEdit() {
    static QPointer<TCBEdit> edit;
    return edit;
}

}  // namespace

bool TCBEdit::RefuseLeaving(const QFocusEvent* event) {
    if (isReadOnly() || !isEnabled()) return false;
    switch (event->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason: return false;
        default: break;
    }
    QPointer<TCBEdit>& refusing = refusingEdit();
    if (refusing && refusing != this) return false;  // the focus goes back to that edit
    const std::string problem = InputProblem();
    if (problem.empty()) return false;
    if (refusalPending_) return true;
    platform::currentInteraction().beep(platform::Sound::standard);
    refusalPending_ = true;
    refusing = this;
    // Qt is moving the focus: take it back once the move is done (a form
    // may have taken it back already), unless the window went away
    // meanwhile (a Cancel). The message waits, so it cannot run inside the
    // focus change.
    const bool shown = window()->isVisible();
    QTimer::singleShot(0, this, platform::guardedAction([this, problem, shown] {
                           struct Done {
                               TCBEdit* edit;
                               ~Done() {
                                   edit->refusalPending_ = false;
                                   if (refusingEdit() == edit) refusingEdit() = nullptr;
                               }
                           } done{this};
                           if (shown && !window()->isVisible()) return;
                           if (!hasFocus()) setFocus(Qt::OtherFocusReason);
                           refusalPending_ = false;
                           platform::currentInteraction().message(problem, platform::MessageKind::error);
                       }));
    return true;
}

void TCBEdit::SetText(const std::string& text) {
    // A program's text keeps to one line. Its case stays: this is also how
    // the forms show a stored value, which is shown as it is stored.
    setText(platform::OneLineText(platform::fromAnsi(text)));
}

void TCBEdit::Changed() {
    ChangeRequest();
    if (reformatting_) return;
    changedSinceEntry_ = true;
    if (OnChange) OnChange(this);
}

void TCBEdit::Scatter() {
    FlagScope loading(loading_);
    std::string data = Text();
    if (TCBDataSource* src = BoundSource()) {
        platform::guarded([&] {
            if (AutoFormat) setMaxLength(std::max(1, src->FieldLength(FieldName)));
            if (TCBGlobals().OEMConvert())
                src->FieldAsStringAnsi(FieldName, data);
            else
                src->FieldAsString(FieldName, data);
            if (data.size() > static_cast<std::size_t>(maxLength())) data.resize(maxLength());
        });
    }
    if (OnScatter) OnScatter(this, data);
    SetText(data);
    setModified(false);
}

void TCBEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    std::string data = Text();
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) {
        if (TCBGlobals().OEMConvert())
            src->ReplaceStringAnsi(FieldName, data);
        else
            src->ReplaceString(FieldName, data);
    }
}

void TCBEdit::focusInEvent(QFocusEvent* event) {
    entryText_ = text();
    changedSinceEntry_ = false;
    QLineEdit::focusInEvent(event);
}

void TCBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    setCursorPosition(0);
}

void TCBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && changedSinceEntry_) {
        setText(entryText_);
        changedSinceEntry_ = false;
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        platform::PasteAsTyped(*this, LetterCaseOf(CharCase));
        event->accept();
    } else if (CharCase != TEditCharCase::ecNormal && !event->text().isEmpty()) {
        const QString cased = ApplyCharCase(CharCase, event->text());
        QKeyEvent converted(event->type(), event->key(), event->modifiers(), cased, event->isAutoRepeat(),
                            static_cast<ushort>(event->count()));
        QLineEdit::keyPressEvent(&converted);
        // A key the edit does not take (Enter for the default button) goes on
        // to the form as it would unconverted.
        event->setAccepted(converted.isAccepted());
    } else {
        QLineEdit::keyPressEvent(event);
    }
    if (OnActionKey) {
        const int k = event->key();
        const bool special = k == Qt::Key_PageUp || k == Qt::Key_PageDown || (k >= Qt::Key_F1 && k <= Qt::Key_F12);
        if (special || (lastShift_ & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            int key = k;
            OnActionKey(this, key, lastShift_);
        }
    }
    lastShift_ = event->modifiers();
}

QList<TCBEdit*> FindDataEdits(const QObject* parent) {
    QList<TCBEdit*> edits;
    for (QLineEdit* line : parent->findChildren<QLineEdit*>())
        if (auto* edit = dynamic_cast<TCBEdit*>(line)) edits.push_back(edit);
    return edits;
}

}  // namespace dbaccess
