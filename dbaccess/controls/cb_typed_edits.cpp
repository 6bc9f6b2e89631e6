#include "dbaccess/controls/cb_typed_edits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_values.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"

namespace dbaccess {

// ---- Phone ----

TCBPhoneEdit::TCBPhoneEdit(QWidget* parent) : TCBEdit(parent) {
    setMaxLength(14);
    setFont(QFont(QStringLiteral("Courier New"), 8));
    SetEditMask("(999) 999-9999;1;_");
    AutoFormat = false;
}

void TCBPhoneEdit::Scatter() {
    FlagScope loading(loading_);
    std::string data = Text();
    if (TCBDataSource* src = BoundSource()) platform::guarded([&] { src->FieldAsString(FieldName, data); });
    if (data.size() > 14) data.resize(14);
    data = FormatPhone(data);
    if (TCBEdit::OnScatter) TCBEdit::OnScatter(this, data);
    SetText(FormatPhone(data));
    setModified(false);
}

void TCBPhoneEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    std::string data = Text();
    if (TCBEdit::OnGather) TCBEdit::OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) src->ReplaceString(FieldName, data);
}

void TCBPhoneEdit::focusInEvent(QFocusEvent* event) {
    TCBEdit::focusInEvent(event);
    setSelection(1, 14);
}

void TCBPhoneEdit::focusOutEvent(QFocusEvent* event) {
    Reformat(FormatPhone(Text()));
    TCBEdit::focusOutEvent(event);
}

// ---- Number ----

TCBNumEdit::TCBNumEdit(QWidget* parent) : TCBEdit(parent) {
    setAlignment(Qt::AlignRight);
    Rebuild();
}

void TCBNumEdit::SetLength(int value) {
    length_ = std::max(1, value);
    Rebuild();
}

void TCBNumEdit::SetDecimals(int value) {
    decimals_ = std::max(0, value);
    Rebuild();
}

void TCBNumEdit::SetShowUnderScore(bool value) {
    showUnderScore_ = value;
    Rebuild();
}

// The mask of the original is kept as a setting; the text is checked here,
// since a Qt mask would not take the right-aligned, blank-padded numbers.
void TCBNumEdit::Rebuild() {
    const double value = GetNumericValue();
    std::string mask;
    if (decimals_ > 0)
        mask = std::string(static_cast<std::size_t>(std::max(0, length_ - decimals_ - 1)), '#') + "." +
               std::string(static_cast<std::size_t>(decimals_), '#');
    else
        mask = std::string(static_cast<std::size_t>(length_), '#');
    mask += showUnderScore_ ? ";1;_" : ";1; ";
    numberMask_ = mask;
    setMaxLength(length_);
    SetNumericValue(value);
}

double TCBNumEdit::GetNumericValue() const { return NumberFromText(Text()); }

void TCBNumEdit::SetNumericValue(double value) {
    char buf[64];
    if (decimals_ > 0)
        std::snprintf(buf, sizeof buf, "%*.*f", length_, decimals_, value);
    else
        std::snprintf(buf, sizeof buf, "%*lld", length_, static_cast<long long>(std::trunc(value)));
    SetText(buf);
}

void TCBNumEdit::ReformatNumber() { Reformat(FormatNumberText(Text(), length_, decimals_)); }

void TCBNumEdit::focusInEvent(QFocusEvent* event) {
    TCBEdit::focusInEvent(event);
    ReformatNumber();
    selectAll();
    replaceOnKey_ = true;
}

void TCBNumEdit::focusOutEvent(QFocusEvent* event) {
    ReformatNumber();
    TCBEdit::focusOutEvent(event);
}

void TCBNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    if (t.size() == 1 && t[0].isPrint()) {
        const QChar c = t[0];
        const bool allowed = c == '+' || c == '-' || c.isDigit() || c == ',' || (c == '.' && decimals_ > 0);
        if (!allowed) {
            event->accept();
            return;
        }
        if (replaceOnKey_) {
            const QString all = text();
            const int start = selectionStart();
            const int end = start + selectedText().size();
            bool leadingBlank = true;
            for (int i = 0; i < start && leadingBlank; ++i) leadingBlank = all[i] == ' ' || all[i] == '_';
            if (hasSelectedText() && end == all.size() && (start == 0 || leadingBlank)) {
                clear();
                replaceOnKey_ = false;
            } else if (hasSelectedText() && end == all.size()) {
                setSelection(end - 1, 1);
            }
        }
        if (c == '.' && decimals_ > 0) ReformatNumber();
    }
    TCBEdit::keyPressEvent(event);
}

void TCBNumEdit::Scatter() {
    FlagScope loading(loading_);
    double data = GetNumericValue();
    if (TCBDataSource* src = BoundSource()) {
        platform::guarded([&] {
            if (AutoFormat) {
                length_ = src->FieldLength(FieldName);
                decimals_ = src->FieldDecimals(FieldName);
                Rebuild();
            }
            data = src->FieldAsFloat(FieldName);
        });
    }
    if (OnScatter) OnScatter(this, data);
    SetNumericValue(data);
    setModified(false);
}

void TCBNumEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    double data = GetNumericValue();
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) {
        if (decimals_ > 0)
            src->ReplaceFloat(FieldName, data);
        else
            src->ReplaceInteger(FieldName, static_cast<std::int32_t>(std::trunc(data)));
    }
}

// ---- Date ----

TCBDateEdit::TCBDateEdit(QWidget* parent) : TCBEdit(parent) {
    std::string mask;
    TCBEnv::Instance().GetDateEditMask(mask);
    SetEditMask(mask);  // the mask fixes the length
    SetDateValue(platform::delphi::EncodeDate(1980, 1, 1));
}

platform::delphi::TDateTime TCBDateEdit::GetDateValue() const { return DateFromDisplay(Text()); }

void TCBDateEdit::SetDateValue(platform::delphi::TDateTime value) {
    if (value == 0)
        clear();
    else
        SetText(DateToDisplay(value));
}

void TCBDateEdit::Scatter() {
    FlagScope loading(loading_);
    platform::delphi::TDateTime data = GetDateValue();
    if (TCBDataSource* src = BoundSource()) platform::guarded([&] { data = src->FieldAsDate(FieldName); });
    if (OnScatter) OnScatter(this, data);
    SetDateValue(data);
    setModified(false);
}

void TCBDateEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    platform::delphi::TDateTime data = GetDateValue();
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) src->ReplaceDate(FieldName, data);
}

void TCBDateEdit::focusOutEvent(QFocusEvent* event) {
    if (!IsValidDisplayDate(Text())) {
        platform::currentInteraction().beep(platform::Sound::standard);
        TCBEdit::focusOutEvent(event);
        // Qt has moved the focus already; take it back once the move is done.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    TCBEdit::focusOutEvent(event);
}

}  // namespace dbaccess
