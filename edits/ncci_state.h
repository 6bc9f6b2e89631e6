// What the edit engine knows of the NCCI loader thread: the two flags the
// thread writes, whether its code-pair data is usable, the texts the NCCI
// check leaves for messages, and the hooks through which the loader is
// started, hurried, stopped and freed. The loader itself installs the hooks;
// without them nothing is ever started.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace edits {

struct NcciLoaderState {
  // Written by the loader thread; read by the main thread.
  std::atomic<bool> NcciLoadStarted{false};
  std::atomic<bool> NcciLoadFinished{false};
  // The code-pair lists are loaded and may be used.
  std::atomic<bool> NcciDataLoaded{false};

  // The last failing NCCI check (message placeholders EDITFILE->NCCI_...).
  std::string LastError, LastColumn1, LastColumn2;

  // Creates and starts the loader thread; it sets NcciLoadStarted.
  std::function<void()> StartLoader;
  std::function<void()> RaisePriority;
  std::function<void()> RequestTerminate;
  // Frees the code-pair lists once the thread has finished.
  std::function<void()> FreeCodeLists;
};

NcciLoaderState& ncciLoader();

// Back to the start state, hooks removed (tests).
void ResetNcciLoaderState();

}  // namespace edits
