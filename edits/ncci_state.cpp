#include "edits/ncci_state.h"

namespace edits {

NcciLoaderState& ncciLoader() {
  static NcciLoaderState state;
  return state;
}

void ResetNcciLoaderState() {
  NcciLoaderState& s = ncciLoader();
  s.NcciLoadStarted = false;
  s.NcciLoadFinished = false;
  s.NcciDataLoaded = false;
  s.LastError.clear();
  s.LastColumn1.clear();
  s.LastColumn2.clear();
  s.StartLoader = nullptr;
  s.RaisePriority = nullptr;
  s.RequestTerminate = nullptr;
  s.FreeCodeLists = nullptr;
}

}  // namespace edits
