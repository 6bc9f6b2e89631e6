// The four exports of dbshape.so. Each is one job with its own engine
// context; the result is 0, or -1 with the failure text in the record.
// A fifth hands over what the last job that succeeded has to tell.
// Nothing thrown inside leaves the library.
#include <exception>
#include <string>

#include "libs/dbshape/job_notices.h"
#include "libs/dbshape/reindex.h"
#include "libs/dbshape/revenue_charges.h"
#include "libs/dbshape/update_folders.h"
#include "libs/dbshape/update_run.h"
#include "libs/dbshape/updater_record.h"

namespace {

using dbshape::UpdaterMacroRecord;

int report(UpdaterMacroRecord* record, const std::string& failure) {
  if (failure.empty()) return 0;
  if (record) dbshape::SetUpdateResultMacro(*record, dbshape::kResultName, failure);
  return -1;
}

template <class Job>
int guarded(UpdaterMacroRecord* record, const char* what, Job job) {
  dbshape::ClearJobNotices();
  try {
    return job();
  } catch (const std::exception& e) {
    try {
      return report(record, std::string(what) + ": " + e.what());
    } catch (...) {
    }
  } catch (...) {
  }
  return -1;
}

template <class Job>
std::string withFolders(Job job) {
  dbshape::UpdateFolders folders;
  if (!dbshape::LocateUpdateDirectories(folders)) return dbshape::kFoldersFailure;
  return job(folders);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int UpdateDatabaseStructures(UpdaterMacroRecord* record) {
  return guarded(record, "Unexpected exception", [&] {
    if (!record) return -1;
    return dbshape::RunStructureUpdate(*record, dbshape::UpdateStepCatalogue());
  });
}

__attribute__((visibility("default"))) int ReindexAllDatabaseFiles(UpdaterMacroRecord* record) {
  return guarded(record, "Unexpected exception", [&] {
    return report(record, withFolders([](const dbshape::UpdateFolders& f) { return dbshape::ReindexAllTables(f); }));
  });
}

__attribute__((visibility("default"))) int BackupRevenueCodeChargeData(UpdaterMacroRecord* record) {
  return guarded(record, "Error backing up Revenue Code charge data", [&] {
    const std::string text = withFolders([](const dbshape::UpdateFolders& f) { return dbshape::BackupCharges(f); });
    return report(record, text.empty() ? text : dbshape::BackupFailureText(text));
  });
}

__attribute__((visibility("default"))) int RestoreRevenueCodeChargeData(UpdaterMacroRecord* record) {
  return guarded(record, "Error restoring Revenue Code charge data", [&] {
    const std::string text = withFolders([](const dbshape::UpdateFolders& f) { return dbshape::RestoreCharges(f); });
    return report(record, text.empty() ? text : dbshape::RestoreFailureText(text));
  });
}

// The notices of the last job (values a structure update set aside) under
// "%DBSHAPE_NOTE%": 1 when stored, 0 when there are none, -1 when the
// record cannot take them. A program that never asks loses nothing of the
// job: the notices are in its log as well.
__attribute__((visibility("default"))) int ReportUpdateNotices(UpdaterMacroRecord* record) {
  try {
    return record ? dbshape::ReportJobNotices(*record) : -1;
  } catch (...) {
  }
  return -1;
}

}  // extern "C"
