// Small pieces shared by the sign-on and user maintenance dialogs.
#pragma once

#include "platform/qtgui/guarded.h"

class QLineEdit;

namespace shell {

// A button or grid handler run so that no exception leaves the event loop.
template <class Fn>
auto guardedClick(Fn fn) {
  return [fn]() { platform::guarded(fn); };
}

// Typed text is upper case as it is typed, the cursor kept in place.
void makeUpperCase(QLineEdit* edit);

}  // namespace shell
