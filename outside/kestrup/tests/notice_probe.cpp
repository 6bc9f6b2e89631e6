// A dbshape.so for the update program's tests: its jobs succeed, the
// structure update with a notice to tell, the reindex without one.
#include "libs/dbshape/job_notices.h"
#include "libs/dbshape/updater_record.h"

extern "C" {

__attribute__((visibility("default"))) int UpdateDatabaseStructures(dbshape::UpdaterMacroRecord*) {
  dbshape::ClearJobNotices();
  dbshape::AddJobNotice("Update0120- 1 value does not fit its new field and was set aside in BSATTACH.NOFIT.TXT.");
  return 0;
}

__attribute__((visibility("default"))) int ReindexAllDatabaseFiles(dbshape::UpdaterMacroRecord*) {
  dbshape::ClearJobNotices();
  return 0;
}

__attribute__((visibility("default"))) int ReportUpdateNotices(dbshape::UpdaterMacroRecord* record) {
  return dbshape::ReportJobNotices(*record);
}

}  // extern "C"
