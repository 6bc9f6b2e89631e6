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

    std::string Text() const;
    void SetText(const std::string& text);

    virtual void Scatter();
    virtual void Gather();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString entryText_;
    bool changedSinceEntry_ = false;
};

}  // namespace dbaccess
