// The claim edit engine: opening and closing it, and the distributed rule
// files it applies at start-up.
#pragma once

#include <string>

namespace edits {

// Reference-counted open; true when the engine is usable.
bool OpenEditEngine(const std::string& callerFormName);
void CloseEditEngine();
// The open count (0: closed).
int EditEngineOpenCount();
// Program end: stops and joins the NCCI loader and frees its data.
void EndEditEngine();

// Every claim of a processing run opens the engine. While one is held, an
// NCCI archive that an earlier claim of the run found missing is not looked
// for again; ForgetNcciArchiveAbsence, at the run's end, looks again.
class NcciArchiveAbsenceKept {
 public:
  NcciArchiveAbsenceKept();
  ~NcciArchiveAbsenceKept();
  NcciArchiveAbsenceKept(const NcciArchiveAbsenceKept&) = delete;
  NcciArchiveAbsenceKept& operator=(const NcciArchiveAbsenceKept&) = delete;

 private:
  bool outer_;
};
void ForgetNcciArchiveAbsence();

// Distributed files; false on any failure, details in the claim activity log.
bool ImportDistributionEdits(const std::string& fileName);
bool ApplyEditKillFile(const std::string& fileName);
bool ImportNpiRuleUpdateFile(const std::string& fileName);

}  // namespace edits
