// The bound edits for phone numbers, numbers and dates.
#pragma once

#include <functional>
#include <string>

#include "dbaccess/controls/cb_edit.h"
#include "platform/delphi/date_time.h"

namespace dbaccess {

// "(999) 999-9999": only the digits count.
class TCBPhoneEdit : public TCBEdit {
public:
    explicit TCBPhoneEdit(QWidget* parent = nullptr);
    void Scatter() override;
    void Gather() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TCBNumEdit : public TCBEdit {
public:
    using TNumDataEvent = std::function<void(TCBNumEdit* Sender, double& Data)>;

    explicit TCBNumEdit(QWidget* parent = nullptr);

    int Length() const { return length_; }
    void SetLength(int value);
    int Decimals() const { return decimals_; }
    void SetDecimals(int value);
    bool ShowUnderScore() const { return showUnderScore_; }
    void SetShowUnderScore(bool value);

    // The edit mask of the original for these settings ("########.##;1;_").
    const std::string& NumberMask() const { return numberMask_; }

    // The value of the text; 0 when it is blank or cannot be read.
    double GetNumericValue() const;
    void SetNumericValue(double value);
    void ClearValue() { SetNumericValue(0); }
    bool IsBlank() const;
    // Shows a text as it is: one wider than the edit whole (and refused when
    // stored), never cut.
    void ShowText(const std::string& text);

    TNumDataEvent OnScatter, OnGather;

    void Scatter() override;
    // A blank text stores a blank field; one that cannot be read or does not
    // fit throws and stores nothing.
    void Gather() override;
    std::string InputProblem() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Rebuild();
    void ReformatNumber();

    int length_ = 11;
    int decimals_ = 2;
    bool showUnderScore_ = true;
    bool replaceOnKey_ = false;
    std::string numberMask_;
};

class TCBDateEdit : public TCBEdit {
public:
    using TDateDataEvent = std::function<void(TCBDateEdit* Sender, platform::delphi::TDateTime& Data)>;

    explicit TCBDateEdit(QWidget* parent = nullptr);

    platform::delphi::TDateTime GetDateValue() const;  // 0 when incomplete or invalid
    void SetDateValue(platform::delphi::TDateTime value);
    void ClearValue() { SetDateValue(0); }

    TDateDataEvent OnScatter, OnGather;

    void Scatter() override;
    // An incomplete or invalid date throws and stores nothing.
    void Gather() override;
    std::string InputProblem() const override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace dbaccess
