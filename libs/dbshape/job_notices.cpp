/*
 * Gathers notices in one static string, joined by line ends, and copies them into the update
 * record on request; reporting does not empty the string, only ClearJobNotices does.
 */
#include "libs/dbshape/job_notices.h"

#include "libs/dbshape/updater_record.h"

namespace dbshape {
namespace {

std::string& notices() {
  static std::string text;
  return text;
}

}  // namespace

void ClearJobNotices() { notices().clear(); }

void AddJobNotice(const std::string& text) {
  if (text.empty()) return;
  if (!notices().empty()) notices() += "\n";
  notices() += text;
}

const std::string& JobNotices() { return notices(); }

int ReportJobNotices(UpdaterMacroRecord& record) {
  if (notices().empty()) return 0;
  return SetUpdateResultMacro(record, kNoticeName, notices()) ? 1 : -1;
}

}  // namespace dbshape
