// The bound combo box: a character field shown as a list choice or text.
#pragma once

#include <QComboBox>
#include <functional>
#include <string>

#include "dbaccess/controls/cb_datalink.h"

namespace dbaccess {

class TCBComboBox : public QComboBox, public TCBControl {
public:
    using TStringDataEvent = std::function<void(TCBComboBox* Sender, std::string& Data)>;

    // editable: csDropDown / csSimple; otherwise a list style.
    explicit TCBComboBox(QWidget* parent = nullptr, bool editable = true);

    bool AutoFormat = true;
    int MaxLength = 255;
    TStringDataEvent OnScatter, OnGather;
    std::function<void(TCBComboBox* Sender)> OnChange;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);

    std::string Text() const;
    int GetItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    // Selects the item equal to text ignoring case; none when absent.
    void SelectText(const std::string& text);
    void ClearValue();

    virtual void Scatter();
    virtual void Gather();

    void showPopup() override;

protected:
    bool event(QEvent* e) override;
    // Read-only holds for the inner line edit too.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Changed();
    void ApplyReadOnlyToLineEdit();
    bool readOnly_ = false;
    // List style: the value the last Scatter loaded, and whether the choice
    // changed since (by the user or the program, not by loading).
    std::string scatteredValue_;
    bool listChoiceChanged_ = false;
};

}  // namespace dbaccess
