// The bound memo.
#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>

#include "dbaccess/controls/cb_datalink.h"

namespace dbaccess {

class TCBMemo : public QPlainTextEdit, public TCBControl {
public:
    using TMemoNotifyEvent = std::function<void(TCBMemo* Sender)>;

    explicit TCBMemo(QWidget* parent = nullptr);

    TMemoNotifyEvent OnScatter, OnGather, OnChange;
    TEditCharCase CharCase = TEditCharCase::ecNormal;  // applies to typed keys
    int MaxLength = 0;                                 // characters; 0: no limit
    // A long one-line text shown wrapped (Enter is the form's): a pasted
    // line break or tab becomes a blank, as in a one-line edit.
    bool OneLine = false;

    std::string Text() const;
    void SetText(const std::string& text);

    virtual void Scatter();
    virtual void Gather();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many more characters fit when the selection is replaced.
    int RoomLeft() const;
    QString entryText_;
    bool changedSinceEntry_ = false;
};

}  // namespace dbaccess
