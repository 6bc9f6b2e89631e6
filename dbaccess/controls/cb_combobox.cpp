/*
 * Binds a combo box to a character field in two styles. An editable box loads and stores its text;
 * a list style also remembers the loaded value, because the list may lack it. Scatter sets that
 * memory, Changed notes a later choice, and Gather decides between the two. Read-only has to be
 * enforced on the box, its popup and its inner line edit alike.
 */
#include "dbaccess/controls/cb_combobox.h"

#include <QEvent>
#include <QLineEdit>

#include "dbaccess/cb_datasource.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace dbaccess {

TCBComboBox::TCBComboBox(QWidget* parent, bool editable)
    : QComboBox(parent),
      TCBControl(
          this, [this] { Scatter(); }, [this] { Gather(); }, [this] { ClearValue(); }) {
    setEditable(editable);
    // One signal per style, so a choice in an editable box, which also changes its text, is not
    // reported twice.
    if (editable) {
        QObject::connect(this, &QComboBox::editTextChanged, this,
                         platform::guardedSlot([this](const QString&) { Changed(); }));
    } else {
        QObject::connect(this, &QComboBox::currentIndexChanged, this,
                         platform::guardedSlot([this](int) { Changed(); }));
    }
}

void TCBComboBox::Changed() {
    if (!loading_) listChoiceChanged_ = true;
    ChangeRequest();
    if (OnChange) OnChange(this);
}

void TCBComboBox::SetReadOnly(bool value) {
    readOnly_ = value;
    setFocusPolicy(value ? Qt::NoFocus : Qt::StrongFocus);
    ApplyReadOnlyToLineEdit();
    // showPopup refuses only new popups; one already open must be closed here.
    if (value) hidePopup();
}

void TCBComboBox::ApplyReadOnlyToLineEdit() {
    QLineEdit* edit = lineEdit();
    if (!edit) return;
    edit->setReadOnly(readOnly_);
    edit->setFocusPolicy(readOnly_ ? Qt::NoFocus : Qt::StrongFocus);
    edit->removeEventFilter(this);
    edit->installEventFilter(this);
}

bool TCBComboBox::event(QEvent* e) {
    if (readOnly_ && SwallowedWhileReadOnly(*e, true)) return true;
    // A line edit made later (the style changed) follows the setting too.
    if (e->type() == QEvent::ChildAdded && lineEdit()) ApplyReadOnlyToLineEdit();
    return QComboBox::event(e);
}

// Keys and clicks in the inner line edit go to that widget and do not pass through event() first,
// so they are stopped here. The filter stays installed when the box is writable, hence the
// readOnly_ test.
bool TCBComboBox::eventFilter(QObject* watched, QEvent* e) {
    if (readOnly_ && watched == lineEdit() && (SwallowedWhileReadOnly(*e, true) || e->type() == QEvent::ContextMenu))
        return true;
    return QComboBox::eventFilter(watched, e);
}

void TCBComboBox::showPopup() {
    if (readOnly_) return;
    QComboBox::showPopup();
}

std::string TCBComboBox::Text() const { return platform::toAnsi(currentText()); }

void TCBComboBox::SetItemIndex(int index) { setCurrentIndex(index); }

void TCBComboBox::SelectText(const std::string& text) {
    // findText gives -1 for absent text, which clears the choice.
    setCurrentIndex(findText(platform::fromAnsi(text), Qt::MatchFixedString));
}

void TCBComboBox::ClearValue() {
    // Otherwise a later Gather would write the old value back.
    scatteredValue_.clear();
    if (isEditable())
        setEditText(QString());
    else
        setCurrentIndex(-1);
}

void TCBComboBox::Scatter() {
    FlagScope loading(loading_);
    std::string data = Text();
    if (TCBDataSource* src = BoundSource()) {
        platform::guarded([&] {
            if (isEditable() && AutoFormat) MaxLength = src->FieldLength(FieldName);
            src->FieldAsString(FieldName, data);
            if (data.size() > static_cast<std::size_t>(MaxLength)) data.resize(MaxLength);
        });
    }
    if (OnScatter) OnScatter(this, data);
    if (isEditable()) {
        // The limit goes first: a line edit cuts new text to the limit it has at that moment.
        if (lineEdit()) lineEdit()->setMaxLength(MaxLength);
        setEditText(platform::fromAnsi(data));
    } else {
        SelectText(data);
        // Kept even if the list lacks it: with items A and B and a stored C nothing is chosen, and
        // Gather still writes C.
        scatteredValue_ = data;
        listChoiceChanged_ = false;
    }
}

void TCBComboBox::Gather() {
    // A list that lacks the stored value shows no choice: unless the user
    // chose one, the record keeps what it holds.
    std::string data = isEditable() || listChoiceChanged_ ? Text() : scatteredValue_;
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) src->ReplaceString(FieldName, data);
}

void TCBComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (lineEdit()) lineEdit()->setCursorPosition(0);
}

}  // namespace dbaccess
