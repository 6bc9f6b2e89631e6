// The bound check box: a logical field.
#pragma once

#include <QCheckBox>
#include <functional>

#include "dbaccess/controls/cb_datalink.h"

namespace dbaccess {

// The widget base comes first, so it exists before the link receives its pointer and outlives the
// link on destruction.
class TCBCheckBox : public QCheckBox, public TCBControl {
public:
    using TBooleanDataEvent = std::function<void(TCBCheckBox* Sender, bool& Data)>;

    explicit TCBCheckBox(QWidget* parent = nullptr);

    // Both may change Data: OnScatter before it is shown, OnGather before it is stored.
    TBooleanDataEvent OnScatter, OnGather;
    std::function<void(TCBCheckBox* Sender)> OnClick;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);

    virtual void Scatter();
    virtual void Gather();

protected:
    bool event(QEvent* e) override;

private:
    bool readOnly_ = false;
};

}  // namespace dbaccess
