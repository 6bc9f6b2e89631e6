// The record-edit controller of an entry form: loads the bound controls from
// the current record, enters edit mode at the first change, locks, writes the
// controls back and unlocks, or abandons the changes.
#pragma once

#include <QFrame>
#include <functional>
#include <string>
#include <vector>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_errors.h"

class QPushButton;

namespace dbaccess {

class TCBDataLink;
class TCBMaster;

enum class TLockingMethod { lmNonInteractive, lmInteractive };

// A save whose record lock is refused: the form keeps its typed values.
inline constexpr const char* kSaveLockRefusedText =
    "Record lock was unsuccessful.  This record has not been saved. The record is in use by another user: "
    "save again, or cancel the changes.";

class TCBMaster : public QFrame, public TCBSourceLink {
public:
    using TEditRequestEvent = std::function<void(TCBMaster* Sender, bool& ShouldEdit)>;
    using TEditStatusEvent = std::function<void(TCBMaster* Sender, bool Editing)>;
    using TMasterNotifyEvent = std::function<void(TCBMaster* Sender)>;
    using TVetoEvent = std::function<void(TCBMaster* Sender, bool& Should)>;
    // Action: 0 raise again, 1 abandon the changes, 2 stay in edit mode.
    using TUniqueTagViolationEvent = std::function<void(TCBMaster* Sender, int& Action)>;

    explicit TCBMaster(QWidget* parent = nullptr);
    ~TCBMaster() override;

    TCBDataSource* CBDataSource() const { return source_; }
    void SetCBDataSource(TCBDataSource* source);

    TLockingMethod LockingMethod = TLockingMethod::lmNonInteractive;
    bool CancelDialog = true;
    bool LockDeniedDialog = true;
    bool DeleteQueryDialog = true;
    // The owner's request to keep the record lock: a save writes the record
    // without unlocking, and neither ending the edit nor cancelling releases
    // the lock, which stays with the owner until it unlocks the table itself.
    // Without it, the unlock of a save releases every lock of the handle, a
    // header lock the owner took included.
    bool KeepLock = false;
    // Set by the owner to leave the controls as they are after a save that
    // went through, rather than loading them again from the record.
    bool NoRedisplayAfterGather = false;
    bool DefaultKeyActions() const { return defaultKeyActions_; }
    void SetDefaultKeyActions(bool value);
    bool TabStop() const;
    void SetTabStop(bool value);

    TEditRequestEvent OnEditRequest;
    TEditStatusEvent OnEditStatusChange;
    TMasterNotifyEvent OnScatter, OnGather, OnClear, OnLockDenied;
    TVetoEvent OnSaveButtonClick, OnCancelButtonClick;
    TUniqueTagViolationEvent OnUniqueTagViolation;

    bool Editing() const { return editing_; }
    bool Active() const { return active_; }
    bool RecordLocked() const { return recordLocked_; }
    bool Scattering() const { return scattering_; }

    void Activate();
    void Deactivate();
    void Scatter();
    void EditRequest(QObject* Sender);
    void StartEdit() { EditRequest(this); }
    // Writes the controls into the record. False keeps the edit: a refused
    // record lock (nothing written), a control that cannot write its field,
    // or a unique-key violation its handler keeps in edit mode.
    bool Gather();
    void EndEdit();
    void Clear();
    virtual void SaveButtonClick();
    virtual bool CancelButtonClick();
    void ApplyCaptions();

    void AddDataLink(TCBDataLink* link);
    void RemoveDataLink(TCBDataLink* link);
    const std::vector<TCBDataLink*>& DataLinks() const { return links_; }

    QPushButton* SaveButton() const { return save_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The data source's file closed or the source is going away.
    void SourceClosed() override { Deactivate(); }
    void SourceDestroyed() override { source_ = nullptr; active_ = false; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    void DoEditStatusChange(bool editing);
    void SetButtonsEnabled(bool on);
    void LockDenied();
    // Writes the gathered record: unlocking the handle, or keeping the lock.
    void WriteGathered();
    // Drops unwritten changes and the master's lock unless the owner keeps it.
    void ReleaseLock();

    QPushButton* save_;
    QPushButton* cancel_;

private:
    TCBDataSource* source_ = nullptr;
    std::vector<TCBDataLink*> links_;
    bool defaultKeyActions_ = true;
    bool editing_ = false;
    bool active_ = false;
    bool recordLocked_ = false;
    bool scattering_ = false;
};

// The same controller with its two buttons side by side.
class TRwtCBMasterHoriz : public TCBMaster {
public:
    explicit TRwtCBMasterHoriz(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace dbaccess
