// The ANSI version of each eligible claim, and the run's one decision on
// versions: which of them share the file and the version text of the run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/delphi/date_time.h"

#include "common/dated_rules.h"

namespace core {
class Core;
struct Settings;
struct GlobalLists;
}  // namespace core
namespace dbaccess {
class TCBTable;
}

namespace prepare::run {

struct PrepareFamily;

struct TPrepareClaimAnsiInfoRecord {
  std::string AnsiVersion;
  bool SeparateFile = false;
  bool SeparateAddendaFiles = false;
};

struct TSeparateFilePrepareAnsiVersionInfo {
  bool Found = false;
  std::string AnsiVersion;
};

// Where a claim's version comes from: a dated rule list of the kind, the
// kind's separate-file settings, and the version field of the SUBMIT row
// the six-key search finds.
struct ClaimVersionSource {
  common::TPrepare5010ControlList core::GlobalLists::*rules;
  bool core::Settings::*separateFile;
  bool core::Settings::*separateAddendaFiles;
  char submitterType;
  bool dentalRules;                // dental claims ask the dental rules
  const char* versionField;        // S_ANSIVER, S_ANSIV276
  const char* dentalVersionField;  // S_ANSIVDN, or versionField
};

// The prepare run's source: the kind's prepare rules, S_ANSIVER (dental S_ANSIVDN).
ClaimVersionSource PrepareVersionSource(const PrepareFamily& family);

// The 5010 rules of the kind first; else the submitter search on six keys
// of SUBMIT (professional dental claims read S_ANSIVDN). The run date is
// the run start without its time.
void FindClaimAnsiVersion(core::Core& core, const PrepareFamily& family, const std::string& lob,
                          const std::string& payer, platform::delphi::TDateTime runStart, bool dental,
                          TPrepareClaimAnsiInfoRecord& info);

// The same for every claim of one build: SUBMIT stays open for the build
// and each LOB, payer and dental kind is looked up once.
class ClaimAnsiVersionFinder {
 public:
  ClaimAnsiVersionFinder(core::Core& core, const PrepareFamily& family, platform::delphi::TDateTime runStart);
  ClaimAnsiVersionFinder(core::Core& core, const ClaimVersionSource& source, platform::delphi::TDateTime runStart);
  ~ClaimAnsiVersionFinder();
  ClaimAnsiVersionFinder(const ClaimAnsiVersionFinder&) = delete;
  ClaimAnsiVersionFinder& operator=(const ClaimAnsiVersionFinder&) = delete;

  const TPrepareClaimAnsiInfoRecord& Find(const std::string& lob, const std::string& payer, bool dental);

 private:
  std::string SubmitterVersion(const std::string& lob, const std::string& payer, bool dental);

  core::Core& core_;
  ClaimVersionSource source_;
  platform::delphi::TDateTime runDate_;
  std::unique_ptr<dbaccess::TCBTable> submitters_;
  bool submittersChecked_ = false;
  bool haveSubmitters_ = false;
  std::map<std::tuple<std::string, std::string, bool>, TPrepareClaimAnsiInfoRecord> found_;
};

// The version split over the eligible claims in claim-number order: the
// versions kept in the file, whether a flag narrowed them, and the run's
// version text ("050A1", or "MIXED" for none or several).
struct AnsiVersionDecision {
  std::vector<std::string> keptVersions;
  TSeparateFilePrepareAnsiVersionInfo split;
  std::string runVersionText;

  bool Keeps(const std::string& version) const;
};
AnsiVersionDecision DecideAnsiVersions(const std::vector<const TPrepareClaimAnsiInfoRecord*>& claimsInOrder);

// Characters 2 to 4 of the version, and its last two when the second-to-last is 'A'.
std::string AnsiVersionText(const std::string& version);

}  // namespace prepare::run
