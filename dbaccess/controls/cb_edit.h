// The bound single-line edit.
#pragma once

#include <QLineEdit>
#include <QList>
#include <functional>
#include <string>

#include "dbaccess/controls/cb_datalink.h"

namespace dbaccess {

class TCBEdit : public QLineEdit, public TCBControl {
public:
    using TStringDataEvent = std::function<void(TCBEdit* Sender, std::string& Data)>;
    // Key and the Shift state recorded at the previous key-down.
    using TKeyEvent = std::function<void(TCBEdit* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
    using TChangeEvent = std::function<void(TCBEdit* Sender)>;

    explicit TCBEdit(QWidget* parent = nullptr);

    bool AutoFormat = true;
    TEditCharCase CharCase = TEditCharCase::ecNormal;  // typed keys and pastes
    TStringDataEvent OnScatter, OnGather;
    TKeyEvent OnActionKey;
    TChangeEvent OnChange;

    // The value: without a mask the text; with one, what the mask makes of
    // the shown text (without the literals it does not keep; "" for nothing
    // but literals and blanks).
    std::string Text() const;
    // The text as shown, the mask's unfilled places as blanks.
    std::string ShownText() const;
    // One line: a control character never gets in.
    void SetText(const std::string& text);
    bool ChangedSinceEntry() const { return changedSinceEntry_; }
    // A Delphi edit mask, e.g. "99999-9999;0;_"; empty: none.
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& mask);

    virtual void Scatter();
    virtual void Gather();

    // Why the text cannot be stored as it stands ("" when it can): the typed
    // edits refuse what does not read or does not fit their field.
    virtual std::string InputProblem() const { return {}; }
    // From the moment the edit refused to be left until it has said why: a
    // form treats the focus move as none, running no exit.
    bool RefusingToBeLeft() const { return refusalPending_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Rewrites the text itself: an edit request but no OnChange.
    void Reformat(const std::string& text);
    // On leaving with a text that cannot be stored: a beep, the focus back
    // and the reason shown once; true when the edit refused to be left.
    // Window switches and popups are no leaving, and neither is the focus
    // taken back by another edit's refusal: one refusal at a time.
    bool RefuseLeaving(const QFocusEvent* event);

    bool reformatting_ = false;

private:
    void Changed();

    std::string editMask_;
    QString entryText_;
    bool changedSinceEntry_ = false;
    Qt::KeyboardModifiers lastShift_ = Qt::NoModifier;
    bool refusalPending_ = false;
};

// The data edits among an object's descendants. TCBEdit has no meta-object
// of its own, so findChildren<TCBEdit*> also returns every plain line edit
// (those of spin boxes and combo boxes among them) cast to TCBEdit.
QList<TCBEdit*> FindDataEdits(const QObject* parent);

}  // namespace dbaccess
