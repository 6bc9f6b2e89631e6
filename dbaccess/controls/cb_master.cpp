/*
 * Drives the edit cycle of one record for a set of bound controls. Activate needs an open data
 * source and loads the controls through Scatter; a change then arrives at EditRequest, which may
 * take the lock and enables the buttons. Saving runs Gather, which locks if needed, lets the links
 * write their fields and writes the record, and EndEdit closes the edit. Cancelling drops the
 * changes and loads the controls again. An unlock also writes the record, so unwanted changes are
 * abandoned before the lock is given up.
 */
#include "dbaccess/controls/cb_master.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "dbaccess/cb_env.h"
#include "dbaccess/controls/cb_datalink.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace dbaccess {

namespace {

// Override cursors form a stack in Qt, so each set needs one restore. The destructor gives it on
// early returns and exceptions too; a copy would restore twice, hence no copying.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Rethrows to get the type back, as an exception_ptr cannot be inspected directly. The pointer
// must not be null.
std::string exceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

TCBMaster::TCBMaster(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    resize(105, 74);
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("SaveButton"));
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    save_->setGeometry(4, 4, 97, 33);
    cancel_->setGeometry(4, 37, 97, 33);
    save_->setDefault(true);
    QObject::connect(save_, &QPushButton::clicked, this, platform::guardedSlot([this](bool) { SaveButtonClick(); }));
    QObject::connect(cancel_, &QPushButton::clicked, this,
                     platform::guardedSlot([this](bool) { (void)CancelButtonClick(); }));
    SetButtonsEnabled(false);
    ApplyCaptions();
}

TCBMaster::~TCBMaster() {
    // The links are not owned: they are told that the master is gone, not deleted.
    for (TCBDataLink* link : links_) link->master_ = nullptr;
    links_.clear();
    SetCBDataSource(nullptr);
}

void TCBMaster::SetCBDataSource(TCBDataSource* source) {
    // Setting the same source again must not detach and attach once more.
    if (source == source_) return;
    if (source_) source_->DetachMaster(this);
    source_ = source;
    if (source_) source_->AttachMaster(this);
}

void TCBMaster::SetDefaultKeyActions(bool value) {
    defaultKeyActions_ = value;
    save_->setDefault(value);
}

bool TCBMaster::TabStop() const { return save_->focusPolicy() != Qt::NoFocus; }

void TCBMaster::SetTabStop(bool value) {
    const Qt::FocusPolicy p = value ? Qt::StrongFocus : Qt::ClickFocus;
    save_->setFocusPolicy(p);
    cancel_->setFocusPolicy(p);
}

void TCBMaster::ApplyCaptions() {
    TCBGlobals g;
    save_->setText(platform::fromAnsi(g.SaveCaption()));
    cancel_->setText(platform::fromAnsi(g.CancelCaption()));
}

// Adding a link twice keeps one entry, so a save does not write its field twice.
void TCBMaster::AddDataLink(TCBDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
    link->master_ = this;
}

void TCBMaster::RemoveDataLink(TCBDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    link->master_ = nullptr;
}

void TCBMaster::Activate() {
    ApplyCaptions();
    if (!source_) throw ECBMasterError("No CBDataSource has been assigned to this CBMaster control.");
    source_->CheckOpen("CBMaster");
    // Must be set before Scatter, which loads the links only while active. EndEdit then starts the
    // form outside edit mode with both buttons disabled.
    active_ = true;
    Scatter();
    EndEdit();
}

void TCBMaster::Deactivate() {
    active_ = false;
    Clear();
    SetButtonsEnabled(false);
}

void TCBMaster::Clear() {
    for (TCBDataLink* link : links_) platform::guarded([&] { link->Clear(); });
    if (OnClear) OnClear(this);
}

void TCBMaster::Scatter() {
    BusyCursor busy;
    FlagScope scattering(scattering_);
    if (active_) {
        source_->Skip(0);
        // A copy: a control's handler may unregister a link.
        const std::vector<TCBDataLink*> links = links_;
        for (TCBDataLink* link : links) platform::guarded([&] { link->Scatter(); });
    }
    // Fired for an inactive master as well, when no link has been loaded.
    if (OnScatter) OnScatter(this);
}

void TCBMaster::LockDenied() {
    if (OnLockDenied) OnLockDenied(this);
    if (LockDeniedDialog)
        platform::currentInteraction().message(GetCBMessageText(2, ""), platform::MessageKind::error);
}

// The handler can veto first, then interactive locking tries for the record, and edit mode begins
// only if both agree. When the lock is denied, Scatter puts the record's values back over the
// change just made. Further requests during the edit neither lock again nor repeat the status
// event. With non-interactive locking the lock waits until Gather.
void TCBMaster::EditRequest(QObject*) {
    bool shouldEdit = true;
    if (OnEditRequest) OnEditRequest(this, shouldEdit);
    if (LockingMethod == TLockingMethod::lmInteractive && active_ && !recordLocked_ && shouldEdit) {
        recordLocked_ = source_->RecordLock();
        if (!recordLocked_) {
            LockDenied();
            Scatter();
            shouldEdit = false;
        }
    }
    if (shouldEdit && !editing_) {
        editing_ = true;
        SetButtonsEnabled(true);
        DoEditStatusChange(true);
    }
}

void TCBMaster::DoEditStatusChange(bool editing) {
    if (OnEditStatusChange) OnEditStatusChange(this, editing);
}

void TCBMaster::SetButtonsEnabled(bool on) {
    save_->setEnabled(on && isEnabled());
    cancel_->setEnabled(on && isEnabled());
}

void TCBMaster::SaveButtonClick() {
    bool shouldSave = true;
    if (OnSaveButtonClick) OnSaveButtonClick(this, shouldSave);
    // A false from Gather leaves edit mode, the buttons and the typed values as they are.
    if (shouldSave && Gather()) EndEdit();
}

bool TCBMaster::Gather() {
    // With no active record there is nothing to write, and true lets the caller end the edit.
    if (!active_) return true;
    BusyCursor busy;
    // Interactive editing holds the lock already; a save without it (not
    // editing, or after a refused save) takes it here rather than writing unlocked.
    bool locked = true;
    if (LockingMethod == TLockingMethod::lmNonInteractive || !recordLocked_) {
        locked = source_->RecordLock();
        if (locked) recordLocked_ = true;
    }
    if (!locked) {
        // Another user holds the record: nothing is written, and the form
        // stays in edit mode with the typed values, to save again or cancel.
        if (OnLockDenied) OnLockDenied(this);
        if (LockDeniedDialog)
            platform::currentInteraction().message(kSaveLockRefusedText, platform::MessageKind::error);
        return false;
    }
    bool result = true;
    try {
        // One control that cannot write its field spoils the save: the record
        // is left as the file holds it and the user keeps the typed values.
        for (TCBDataLink* link : links_) {
            std::exception_ptr failure;
            try {
                link->Gather();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // The fields gathered before the failing one are already in the record, so they
                // are dropped before the unlock could write them. With interactive locking or
                // KeepLock the lock stays for the next attempt.
                source_->AbandonEdits();
                if (LockingMethod == TLockingMethod::lmNonInteractive && !KeepLock) {
                    source_->Unlock();
                    recordLocked_ = false;
                }
                std::string name = platform::toAnsi(link->Control() ? link->Control()->objectName() : QString());
                platform::showApplicationException(name + ": " + exceptionText(failure));
                return false;
            }
        }
        try {
            if (OnGather) OnGather(this);
        } catch (...) {
            // The controls' values are in the record by now, so they are written even when the
            // handler throws; its exception then goes on to the caller.
            WriteGathered();
            throw;
        }
        WriteGathered();
    } catch (const ECBUniqueTagViolation&) {
        if (!OnUniqueTagViolation) throw;
        // Action 1 drops the changes and leaves the result true, so the stored record is shown
        // again and the save button ends the edit. Action 2 returns false with the typed values
        // untouched. Any other value raises the violation again.
        int action = 0;
        OnUniqueTagViolation(this, action);
        if (action == 1)
            source_->AbandonEdits();
        else if (action == 2)
            result = false;
        else
            throw;
    }
    if (result && !NoRedisplayAfterGather) Scatter();
    return result;
}

void TCBMaster::WriteGathered() {
    if (KeepLock) {
        source_->Flush();
        return;
    }
    source_->Unlock();
    // Not reached when Unlock throws: the flag then stays set, and EndEdit or CancelButtonClick
    // still knows that there is a lock to release.
    recordLocked_ = false;
}

void TCBMaster::EndEdit() {
    // After an ordinary save the flag is already clear and nothing is released. It is still set
    // after a save with KeepLock, where ReleaseLock leaves the lock itself alone.
    if (recordLocked_) {
        // Whatever a refused save left in the record is not written now.
        ReleaseLock();
        recordLocked_ = false;
    }
    editing_ = false;
    SetButtonsEnabled(false);
    DoEditStatusChange(false);
}

void TCBMaster::ReleaseLock() {
    // A source that is gone or closed has no edits to abandon and no lock to give up.
    if (!source_ || !source_->IsOpen()) return;
    source_->AbandonEdits();
    // A kept lock passes to the owner.
    if (!KeepLock) source_->Unlock();
}

// False means that the handler or the user's answer kept the edit going; true also covers the case
// that there was no edit.
bool TCBMaster::CancelButtonClick() {
    if (!editing_) return true;
    if (OnCancelButtonClick) {
        bool shouldCancel = true;
        OnCancelButtonClick(this, shouldCancel);
        if (!shouldCancel) return false;
    }
    if (CancelDialog) {
        const auto answer = platform::currentInteraction().confirm(
            GetCBMessageText(1, ""), platform::MessageKind::confirmation,
            platform::kYesNo, platform::Button::yes);
        if (answer != platform::ModalResult::yes) return false;
    }
    if (recordLocked_) {
        // A save refused by a unique key leaves the change in the record;
        // cancelling drops it rather than writing it with the unlock.
        ReleaseLock();
        recordLocked_ = false;
    }
    // Comes after the release, so that the controls are loaded from a record without the abandoned
    // changes.
    Scatter();
    EndEdit();
    return true;
}

void TCBMaster::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int w = width() - 8;
    // Two buttons share the height inside a margin of 4: at 105 by 74 each is 97 by 33, the second
    // starting at 37.
    const int h = (height() - 8) / 2;
    save_->setGeometry(4, 4, w, h);
    cancel_->setGeometry(4, 4 + h, w, h);
}

void TCBMaster::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Enabling the form must not wake the buttons outside an edit, so their state is worked out
    // anew.
    if (event->type() == QEvent::EnabledChange) SetButtonsEnabled(editing_ && active_);
}

void TCBMaster::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    if (save_->isEnabled()) save_->setFocus();
}

TRwtCBMasterHoriz::TRwtCBMasterHoriz(QWidget* parent) : TCBMaster(parent) {
    setFrameStyle(QFrame::NoFrame);
    save_->setGeometry(0, 0, 75, 25);
    cancel_->setGeometry(82, 0, 75, 25);
    resize(158, 25);
}

void TRwtCBMasterHoriz::resizeEvent(QResizeEvent* event) {
    // Skips the resizing of TCBMaster, which would stack the buttons. Cancel keeps to the right
    // edge while both fit: at width 158, 150 is less, so it moves to 83.
    QFrame::resizeEvent(event);
    if (2 * cancel_->width() < width()) cancel_->move(width() - cancel_->width(), 0);
}

}  // namespace dbaccess
