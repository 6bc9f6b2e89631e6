// The application's hint hide pause: how long a tool tip stays up. Qt picks
// that time from the length of the text; the site's setting fixes it.
#pragma once

#include <QObject>

namespace shell {

class HintHidePause : public QObject {
 public:
  // milliseconds <= 0 leaves Qt's own timing.
  HintHidePause(int milliseconds, QObject* parent);
  int Milliseconds() const { return milliseconds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int milliseconds_;
};

// Filters the tool tips of the whole application from now until owner goes.
void ApplyHintHidePause(int milliseconds, QObject* owner);

}  // namespace shell
