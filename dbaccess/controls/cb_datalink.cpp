/*
 * Ties a control to its master: the link registers with the master and carries the callbacks,
 * while TCBControl finds the data source and reports changes. The helpers below serve the letter
 * case and read-only rules of the controls.
 */
#include "dbaccess/controls/cb_datalink.h"

#include <QEvent>
#include <QString>

#include "dbaccess/controls/cb_master.h"

namespace dbaccess {

TCBDataLink::TCBDataLink(QWidget* control, std::function<void()> scatter, std::function<void()> gather,
                         std::function<void()> clear)
    : control_(control), scatter_(std::move(scatter)), gather_(std::move(gather)), clear_(std::move(clear)) {}

// Leaves the master, so that it is not left with a pointer to a destroyed link.
TCBDataLink::~TCBDataLink() { SetMaster(nullptr); }

void TCBDataLink::SetMaster(TCBMaster* master) {
    if (master == master_) return;
    if (master_) master_->RemoveDataLink(this);
    master_ = nullptr;
    // The new master is not stored here; as a friend, TCBMaster can set master_ itself in
    // AddDataLink.
    if (master) master->AddDataLink(this);
}

// Null is a normal answer for an unbound control, so callers test it.
TCBDataSource* TCBControl::BoundSource() const {
    TCBMaster* m = link_.Master();
    if (!m || FieldName.empty()) return nullptr;
    return m->CBDataSource();
}

void TCBControl::ChangeRequest() {
    if (loading_) return;
    if (TCBMaster* m = link_.Master()) m->EditRequest(link_.Control());
}

QString ApplyCharCase(TEditCharCase charCase, const QString& typed) {
    return platform::InLetterCase(LetterCaseOf(charCase), typed);
}

platform::LetterCase LetterCaseOf(TEditCharCase charCase) {
    switch (charCase) {
        case TEditCharCase::ecUpperCase: return platform::LetterCase::Upper;
        case TEditCharCase::ecLowerCase: return platform::LetterCase::Lower;
        default: return platform::LetterCase::AsTyped;
    }
}

bool SwallowedWhileReadOnly(const QEvent& event, bool includeWheel) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        // A NoFocus policy stops Tab and clicks but not a setFocus call, whose event is caught
        // here.
        case QEvent::FocusIn:
            return true;
        case QEvent::Wheel:
            return includeWheel;
        default:
            return false;
    }
}

}  // namespace dbaccess
