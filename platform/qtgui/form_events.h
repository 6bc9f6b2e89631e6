// The focus and key events of one form in the order the forms were written
// for: the old control's exit runs before the new control's enter, focus that
// leaves for a popup, a message box or another window is no exit (coming
// back to the same control is no enter either), and with key preview on the
// form sees every key before the focused control does.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <unordered_map>

class QKeyEvent;
class QWidget;

namespace platform {

class FormEvents : public QObject {
public:
    // A key handler returns true when it used the key (the key goes no further).
    using KeyHandler = std::function<bool(QKeyEvent&)>;

    explicit FormEvents(QWidget* form);
    ~FormEvents() override;

    void setOnEnter(QWidget* control, std::function<void()> handler);
    void setOnExit(QWidget* control, std::function<void()> handler);

    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool keyPreview() const { return keyPreview_; }
    void setOnKeyDown(KeyHandler handler) { onKeyDown_ = std::move(handler); }

    // The control that has the form's focus; kept while focus is elsewhere.
    QWidget* activeControl() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* now);
    QWidget* controlOf(QWidget* widget) const;

    QWidget* form_;
    QPointer<QWidget> active_;
    std::unordered_map<QWidget*, std::function<void()>> onEnter_;
    std::unordered_map<QWidget*, std::function<void()>> onExit_;
    bool keyPreview_ = false;
    KeyHandler onKeyDown_;
};

}  // namespace platform
