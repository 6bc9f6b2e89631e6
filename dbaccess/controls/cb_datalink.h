// The link between a bound control and its master, and the base every bound
// control shares (Tag, LinkedField, FieldName, the master link).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/interaction/flag_scope.h"
#include "platform/qtgui/one_line_entry.h"

class QEvent;
class QWidget;

namespace dbaccess {

// Typed letters of an edit or memo: as typed, or made capitals or small.
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
QString ApplyCharCase(TEditCharCase charCase, const QString& typed);
platform::LetterCase LetterCaseOf(TEditCharCase charCase);

class TCBMaster;
class TCBDataSource;

using platform::FlagScope;

class TCBDataLink {
public:
    TCBDataLink(QWidget* control, std::function<void()> scatter, std::function<void()> gather,
                std::function<void()> clear);
    ~TCBDataLink();
    TCBDataLink(const TCBDataLink&) = delete;
    TCBDataLink& operator=(const TCBDataLink&) = delete;

    TCBMaster* Master() const { return master_; }
    void SetMaster(TCBMaster* master);
    QWidget* Control() const { return control_; }

    void Scatter() { scatter_(); }
    void Gather() { gather_(); }
    void Clear() { clear_(); }

private:
    friend class TCBMaster;
    QWidget* control_;
    std::function<void()> scatter_, gather_, clear_;
    TCBMaster* master_ = nullptr;
};

class TCBControl {
public:
    virtual ~TCBControl() = default;

    std::int32_t Tag = 0;
    std::string LinkedField;  // interpreted by the forms, not by the control
    std::string FieldName;

    TCBMaster* CBMaster() const { return link_.Master(); }
    void SetCBMaster(TCBMaster* master) { link_.SetMaster(master); }
    TCBDataLink& DataLink() { return link_; }

protected:
    TCBControl(QWidget* self, std::function<void()> scatter, std::function<void()> gather,
               std::function<void()> clear)
        // Emptying the control on a closed file is no user change.
        : link_(self, std::move(scatter), std::move(gather), [this, clear = std::move(clear)] {
              FlagScope loading(loading_);
              clear();
          }) {}

    // The data source when the control has a master with one and a field name.
    TCBDataSource* BoundSource() const;
    // A user change: asks the master for edit mode, unless loading.
    void ChangeRequest();

    bool loading_ = false;

private:
    TCBDataLink link_;
};


// A read-only check box or combo box ignores the keyboard, the mouse (and,
// where it counts, the wheel) and never takes the focus: true when `event` is
// one of those and must be swallowed.
bool SwallowedWhileReadOnly(const QEvent& event, bool includeWheel);

}  // namespace dbaccess
