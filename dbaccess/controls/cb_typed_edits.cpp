/*
 * Three line edits that load and store their fields as phone numbers, numbers and dates. Scatter
 * takes the field's value, lets a handler change it and shows the result; Gather goes the other
 * way and skips a read-only edit. The number and date edits check their text on losing the focus
 * and again in Gather, where a problem is thrown before anything is stored. The number edit also
 * steers single keys, so that typing works on right-aligned text padded with blanks.
 */
#include "dbaccess/controls/cb_typed_edits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <cmath>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/mask_text.h"
#include "dbaccess/typed_text.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace dbaccess {

// ---- Phone ----

TCBPhoneEdit::TCBPhoneEdit(QWidget* parent) : TCBEdit(parent) {
    setMaxLength(14);
    setFont(QFont(QStringLiteral("Courier New"), 8));
    SetEditMask(std::string(kPhoneEditMask));
    AutoFormat = false;
}

void TCBPhoneEdit::Scatter() {
    FlagScope loading(loading_);
    std::string data = Text();
    if (TCBDataSource* src = BoundSource()) platform::guarded([&] { src->FieldAsString(FieldName, data); });
    if (data.size() > 14) data.resize(14);
    // Formatted before the handler, so that it sees the phone in its shown form, and again below
    // because it may have changed the text.
    data = FormatPhone(data);
    if (TCBEdit::OnScatter) TCBEdit::OnScatter(this, data);
    SetText(FormatPhone(data));
    setModified(false);
}

void TCBPhoneEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    std::string data = Text();
    // The handler works on a copy: what it changes is stored, but the edit goes on showing the
    // typed text.
    if (TCBEdit::OnGather) TCBEdit::OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) src->ReplaceString(FieldName, data);
}

void TCBPhoneEdit::focusInEvent(QFocusEvent* event) {
    TCBEdit::focusInEvent(event);
    setSelection(1, 14);
}

void TCBPhoneEdit::focusOutEvent(QFocusEvent* event) {
    // Comes before the base class's handling, which thus finds the formatted text.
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
    // Read before setMaxLength below, since QLineEdit cuts a text that is longer than a new limit.
    const std::string shown = Text();
    const NumberReading reading = ReadNumberText(shown, 0, decimals_);
    std::string mask;
    // The point takes one place of the length: length 8 with 2 decimals gives 5 places, the point
    // and 2 places, "#####.##".
    if (decimals_ > 0)
        mask = std::string(static_cast<std::size_t>(std::max(0, length_ - decimals_ - 1)), '#') + "." +
               std::string(static_cast<std::size_t>(decimals_), '#');
    else
        mask = std::string(static_cast<std::size_t>(length_), '#');
    mask += showUnderScore_ ? ";1;_" : ";1; ";
    numberMask_ = mask;
    setMaxLength(length_);
    // A readable number is laid out anew for the new length and decimals; blank or unreadable text
    // stays as it was shown.
    if (reading.status == NumberReading::Status::Number)
        SetNumericValue(reading.value);
    else
        ShowText(shown);
}

// A text wider than the edit is shown whole (and refused when stored), never cut.
void TCBNumEdit::ShowText(const std::string& text) {
    // The limit is raised before the text is set, or QLineEdit would cut it. It can therefore be
    // above length_ until the next call with a shorter text.
    setMaxLength(std::max(length_, static_cast<int>(text.size())));
    SetText(text);
}

double TCBNumEdit::GetNumericValue() const {
    const NumberReading reading = ReadNumberText(Text(), 0, decimals_);
    // Blank and unreadable text both give 0, so callers that must tell them apart ask IsBlank or
    // InputProblem.
    return reading.status == NumberReading::Status::Number ? reading.value : 0;
}

bool TCBNumEdit::IsBlank() const { return ReadNumberText(Text(), 0, decimals_).status == NumberReading::Status::Blank; }

void TCBNumEdit::SetNumericValue(double value) { ShowText(NumberToText(value, length_, decimals_)); }

std::string TCBNumEdit::InputProblem() const {
    // The user could not mend a read-only text, so it must not hold the focus or fail a save.
    if (isReadOnly()) return {};
    return NumberTextProblem(Text(), length_, decimals_);
}

// Text that does not read as a number is left alone, for the user to correct.
void TCBNumEdit::ReformatNumber() {
    const NumberReading reading = ReadNumberText(Text(), length_, decimals_);
    if (reading.status == NumberReading::Status::Number)
        Reformat(NumberToText(reading.value, length_, decimals_));
    else if (reading.status == NumberReading::Status::Blank)
        Reformat("");
}

void TCBNumEdit::focusInEvent(QFocusEvent* event) {
    TCBEdit::focusInEvent(event);
    if (!InputProblem().empty()) {
        // The focus is back on a refused text, kept for mending: selected,
        // it would go with the next key and the number stored would be that
        // key alone.
        deselect();
        setCursorPosition(static_cast<int>(text().size()));
        replaceOnKey_ = false;
        return;
    }
    ReformatNumber();
    selectAll();
    replaceOnKey_ = true;
}

void TCBNumEdit::focusOutEvent(QFocusEvent* event) {
    // A refused text keeps its typed form; the base class gets the event in either case.
    if (!RefuseLeaving(event)) ReformatNumber();
    TCBEdit::focusOutEvent(event);
}

// Filters and places one printable character. Others than digits, signs, commas and a usable point
// are refused with a beep; for the rest the selection, caret or length limit is prepared and the
// base class then inserts the key. Where the key needs no insertion, the event is accepted and the
// method returns early.
void TCBNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    if (isReadOnly() || t.size() != 1 || !t[0].isPrint()) {
        TCBEdit::keyPressEvent(event);
        return;
    }
    const QChar c = t[0];
    const bool sign = c == '+' || c == '-';
    const bool point = c == '.' && decimals_ > 0;
    // A comma is taken as typed, so that "12,50" is refused on leaving rather
    // than silently read as 1250.
    if (!c.isDigit() && !sign && !point && c != ',') {
        platform::currentInteraction().beep(platform::Sound::standard);
        event->accept();
        return;
    }
    if (replaceOnKey_) {
        const QString all = text();
        const int start = selectionStart();
        const int end = start + static_cast<int>(selectedText().size());
        bool leadingBlank = true;
        // Blanks in front of the selection count as part of it: in "    12.50" with "12.50"
        // selected, the key replaces everything. With just "50" selected, the selection shrinks to
        // the last character.
        for (int i = 0; i < start && leadingBlank; ++i) leadingBlank = all[i] == ' ' || all[i] == '_';
        if (hasSelectedText() && end == all.size() && (start == 0 || leadingBlank)) {
            clear();
            replaceOnKey_ = false;
        } else if (hasSelectedText() && end == all.size()) {
            setSelection(end - 1, 1);
        }
    }
    // Read again, because the replacement above may have emptied the text or changed the
    // selection.
    const QString all = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = start + static_cast<int>(selectedText().size());
    const int dot = static_cast<int>(all.indexOf(QLatin1Char('.')));
    if (sign) {
        // A sign only in front of the number, and only one.
        bool inFront = true;
        for (int i = 0; i < start && inFront; ++i) inFront = all[i] == ' ' || all[i] == '_';
        // The first character after the selection that is no blank decides: in "  -5" with the
        // caret at 1, a plus is refused because of the minus. A selected sign is skipped, since
        // the key replaces it.
        for (int i = end; i < all.size() && inFront; ++i) {
            if (all[i] == ' ' || all[i] == '_') continue;
            inFront = all[i] != '+' && all[i] != '-';
            break;
        }
        if (!inFront) {
            platform::currentInteraction().beep(platform::Sound::standard);
            return event->accept();
        }
    } else if (point && dot >= 0 && !(dot >= start && dot < end)) {
        // As in the mask of the original: the point moves the caret to the decimals.
        deselect();
        setCursorPosition(dot + 1);
        return event->accept();
    } else if (c.isDigit() && !hasSelectedText()) {
        if (dot >= 0 && start > dot) {
            // Decimal places overwrite the ones shown; past the last they are full.
            if (all.size() - dot - 1 >= decimals_) {
                if (start >= all.size()) return event->accept();
                // Selecting the next place makes the key overwrite it: in "12.50" with the caret
                // after the point, 7 gives "12.70". With the caret at the end the key is dropped.
                setSelection(start, 1);
            }
        } else if (all.size() >= maxLength() && !all.isEmpty() && (all[0] == ' ' || all[0] == '_') && start > 0) {
            // A right-aligned number grows into its leading blanks.
            Reformat(platform::toAnsi(all.mid(1)));
            // Follows the digits one place to the left: "   12" with the caret at 5 becomes "  12"
            // with the caret at 4, and typing 3 then gives "  123".
            setCursorPosition(start - 1);
        } else if (all.size() >= maxLength() && (dot < 0 || start <= dot)) {
            // A digit too many is taken and refused on leaving, never dropped.
            setMaxLength(static_cast<int>(all.size()) + 1);
        }
    }
    TCBEdit::keyPressEvent(event);
}

void TCBNumEdit::Scatter() {
    FlagScope loading(loading_);
    double data = GetNumericValue();
    bool blank = IsBlank();
    if (TCBDataSource* src = BoundSource()) {
        platform::guarded([&] {
            if (AutoFormat) {
                // The field's own length and decimals replace the settings before its value is
                // laid out with them.
                length_ = src->FieldLength(FieldName);
                decimals_ = src->FieldDecimals(FieldName);
                Rebuild();
            }
            data = src->FieldAsFloat(FieldName);
            // As a number a blank field reads like a stored 0, so the raw text is looked at as
            // well.
            blank = TrimBlanks(src->FieldAsStringRaw(FieldName)).empty();
        });
    }
    const double loaded = data;
    if (OnScatter) OnScatter(this, data);
    // A blank field is shown empty unless the handler supplied another value.
    if (blank && data == loaded && data == 0)
        ShowText("");
    else
        SetNumericValue(data);
    setModified(false);
}

void TCBNumEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    // Thrown before the handler runs, which therefore gets a readable or blank number. TCBMaster
    // catches what a link throws while gathering and abandons the save.
    if (const std::string problem = InputProblem(); !problem.empty()) throw ECBFieldError(problem);
    const bool blank = IsBlank();
    double data = GetNumericValue();
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) {
        // An empty edit stores a blank rather than 0, unless the handler supplied a value. Without
        // decimals, a fraction from the handler is cut toward zero: 3.7 is stored as 3.
        if (blank && data == 0)
            src->ReplaceBlank(FieldName);
        else if (decimals_ > 0)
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
    // A new edit starts with 1 January 1980 rather than empty.
    SetDateValue(platform::delphi::EncodeDate(1980, 1, 1));
}

platform::delphi::TDateTime TCBDateEdit::GetDateValue() const { return DateFromDisplay(Text()); }

void TCBDateEdit::SetDateValue(platform::delphi::TDateTime value) {
    // Zero stands for no date and empties the edit.
    if (value == 0)
        clear();
    else
        SetText(DateToDisplay(value));
}

void TCBDateEdit::Scatter() {
    FlagScope loading(loading_);
    // Starts from the date shown, so an unbound edit hands that date to its handler.
    platform::delphi::TDateTime data = GetDateValue();
    if (TCBDataSource* src = BoundSource()) platform::guarded([&] { data = src->FieldAsDate(FieldName); });
    if (OnScatter) OnScatter(this, data);
    SetDateValue(data);
    setModified(false);
}

std::string TCBDateEdit::InputProblem() const { return isReadOnly() ? std::string() : DateTextProblem(Text()); }

void TCBDateEdit::Gather() {
    setModified(false);
    if (isReadOnly()) return;
    // The check comes first, so that a text with a problem is not turned into some date and
    // stored.
    if (const std::string problem = InputProblem(); !problem.empty()) throw ECBFieldError(problem);
    platform::delphi::TDateTime data = GetDateValue();
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) src->ReplaceDate(FieldName, data);
}

void TCBDateEdit::focusOutEvent(QFocusEvent* event) {
    // The result is not needed: a date that may be left is not reformatted here.
    RefuseLeaving(event);
    TCBEdit::focusOutEvent(event);
}

}  // namespace dbaccess
