/*
 * Moves a logical value between a check box and its field: the link calls Scatter to show it and
 * Gather to store it. A toggle asks the master for edit mode, except while loading_ is set.
 */
#include "dbaccess/controls/cb_checkbox.h"

#include <QEvent>

#include "dbaccess/cb_datasource.h"
#include "platform/qtgui/guarded.h"

namespace dbaccess {

TCBCheckBox::TCBCheckBox(QWidget* parent)
    : QCheckBox(parent),
      TCBControl(
          this, [this] { Scatter(); }, [this] { Gather(); }, [this] { setChecked(false); }) {
    // toggled also comes from setChecked, so OnClick can run during Scatter, when ChangeRequest
    // does nothing.
    QObject::connect(this, &QCheckBox::toggled, this, platform::guardedSlot([this](bool) {
                         ChangeRequest();
                         if (OnClick) OnClick(this);
                     }));
}

void TCBCheckBox::SetReadOnly(bool value) {
    readOnly_ = value;
    setFocusPolicy(value ? Qt::NoFocus : Qt::StrongFocus);
}

bool TCBCheckBox::event(QEvent* e) {
    if (readOnly_ && SwallowedWhileReadOnly(*e, false)) return true;
    return QCheckBox::event(e);
}

void TCBCheckBox::Scatter() {
    FlagScope loading(loading_);
    bool data = isChecked();
    // Without a source, data keeps the state shown, and OnScatter still gets it.
    if (TCBDataSource* src = BoundSource()) platform::guarded([&] { data = src->FieldAsBoolean(FieldName); });
    if (OnScatter) OnScatter(this, data);
    setChecked(data);
}

void TCBCheckBox::Gather() {
    bool data = isChecked();
    if (OnGather) OnGather(this, data);
    if (TCBDataSource* src = BoundSource()) src->ReplaceBoolean(FieldName, data);
}

}  // namespace dbaccess
