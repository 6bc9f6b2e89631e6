// What the edit engine knows of the NCCI loader: the three flags, the
// code-pair data the loader fills, the texts the NCCI check leaves for
// messages, and the loader thread itself, which the engine owns: started at
// most once per program run, joined before the data is freed at program end.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "edits/ncci/ncci_data.h"

namespace edits {

class TThreadNcciEditLoad;

struct NcciLoaderState {
  NcciLoaderState();
  ~NcciLoaderState();

  // Set before the thread starts, never cleared in a run: one loader only.
  std::atomic<bool> NcciLoadStarted{false};
  // Written by the loader thread; read by the main thread.
  std::atomic<bool> NcciLoadFinished{false};
  // The data is loaded and sorted and may be read.
  std::atomic<bool> NcciDataLoaded{false};

  // Written only by the loader thread, read only once NcciDataLoaded is set.
  NcciData Data;

  // The last failing NCCI check (message placeholders EDITFILE->NCCI_...).
  std::string LastError, LastColumn1, LastColumn2;

  // Declared last: destroyed (stopped and joined) before the data.
  std::unique_ptr<TThreadNcciEditLoad> Loader;
};

NcciLoaderState& ncciLoader();

// Sets NcciLoadStarted and starts the loader thread with the folders and
// password in force.
void StartNcciLoader();
// Asks a running loader to stop at its next stop point.
void RequestNcciLoaderStop();
// Someone waits for the loader: it runs above normal from now on.
void RaiseNcciLoaderPriority();
// Program end: stops and joins the loader, then frees the data.
void EndNcciLoader();

// Back to the start state (tests): the loader joined, data and flags cleared.
void ResetNcciLoaderState();

}  // namespace edits
