// The diagnosis code edit with its present-on-admission indicator: without
// the focus it shows the code and, in a box of its own, the 8th character.
#pragma once

#include <functional>

#include "dbaccess/controls/cb_edit.h"

namespace dbaccess {

class TRwtCBEditPOA : public TCBEdit {
public:
    explicit TRwtCBEditPOA(QWidget* parent = nullptr);

    std::function<void(TRwtCBEditPOA* Sender)> OnPaint;  // kept, never fired

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace dbaccess
