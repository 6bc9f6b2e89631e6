/*
 * Keeps the process numbers of running report viewers in one mutex-guarded list that its functions
 * share. Registering ignores duplicates and numbers of 0 or less.
 */
#include "eligibility/medicare_hets.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/process/process.h"

namespace eligibility {

namespace {
struct Viewers {
  std::mutex mutex;
  std::vector<int> pids;
};
Viewers& viewers() {
  static Viewers v;
  return v;
}
}  // namespace

int CountMedicareHETSReportWindows() {
  Viewers& v = viewers();
  const std::lock_guard lock(v.mutex);
  // Ended processes are removed only here, so the list may hold dead ones between counts.
  std::erase_if(v.pids, [](int pid) { return !platform::isProcessAlive(pid); });
  return static_cast<int>(v.pids.size());
}

void RegisterMedicareHETSReportViewer(int pid) {
  if (pid <= 0) return;
  Viewers& v = viewers();
  const std::lock_guard lock(v.mutex);
  if (std::find(v.pids.begin(), v.pids.end(), pid) == v.pids.end()) v.pids.push_back(pid);
}

void ClearMedicareHETSReportViewers() {
  Viewers& v = viewers();
  const std::lock_guard lock(v.mutex);
  v.pids.clear();
}

}  // namespace eligibility
