/*
 * Finds the ANSI version of each claim and then settles which versions may share the run's file.
 * ClaimAnsiVersionFinder asks the dated rules first, falls back on a search of SUBMIT and keeps
 * each answer in found_, so the table is searched only for combinations not met before.
 * DecideAnsiVersions takes such records in claim order and keeps either all their versions or a
 * single one. Find returns references into found_, which stay valid only as long as the finder
 * lives.
 */
#include "prepare/run/claim_ansi_version.h"

#include <algorithm>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "prepare/run/prepare_family.h"

namespace prepare::run {
namespace {

// Serves both as the fallback of the submitter search and as the one spelling that
// DecideAnsiVersions counts as 4010.
constexpr const char* kDefaultVersion = "004010A1";

bool Is5010(const std::string& version) {
  return version == "005010" || version == "005010A1" || version == "005010A2";
}

}  // namespace

// Without dental versions both field names are S_ANSIVER, so SubmitterVersion reads the same field
// whichever way its dental flag stands.
ClaimVersionSource PrepareVersionSource(const PrepareFamily& family) {
  return {family.versionRules,
          family.separateFile5010,
          family.separateAddendaFiles5010,
          family.submitterType,
          family.hasDentalVersions,
          "S_ANSIVER",
          family.hasDentalVersions ? "S_ANSIVDN" : "S_ANSIVER"};
}

ClaimAnsiVersionFinder::ClaimAnsiVersionFinder(core::Core& core, const PrepareFamily& family,
                                               platform::delphi::TDateTime runStart)
    : ClaimAnsiVersionFinder(core, PrepareVersionSource(family), runStart) {}

ClaimAnsiVersionFinder::ClaimAnsiVersionFinder(core::Core& core, const ClaimVersionSource& source,
                                               platform::delphi::TDateTime runStart)
    : core_(core), source_(source), runDate_(platform::delphi::DateOf(runStart)) {}

ClaimAnsiVersionFinder::~ClaimAnsiVersionFinder() = default;

const TPrepareClaimAnsiInfoRecord& ClaimAnsiVersionFinder::Find(const std::string& lob, const std::string& payer,
                                                                bool dental) {
  // Dropping the flag before the key is built lets dental and other claims share one cache entry
  // when the source makes no difference between them.
  dental = dental && source_.dentalRules;
  auto key = std::make_tuple(common::Trim(lob), common::Trim(payer), dental);
  if (const auto it = found_.find(key); it != found_.end()) return it->second;

  TPrepareClaimAnsiInfoRecord info;
  // The settings give the two flags their starting values. A matching rule replaces both along
  // with the version; without one they stand, and only the version comes from SUBMIT.
  info.SeparateFile = core_.settings.*source_.separateFile;
  info.SeparateAddendaFiles = core_.settings.*source_.separateAddendaFiles;
  std::string version;
  bool separate = false, addenda = false;
  const auto& rules = core::globalLists().*source_.rules;
  if (common::FindPrepare5010Control(rules, std::get<0>(key), std::get<1>(key), dental, runDate_, version, separate,
                                     addenda)) {
    info.AnsiVersion = version;
    info.SeparateFile = separate;
    info.SeparateAddendaFiles = addenda;
  } else {
    info.AnsiVersion = SubmitterVersion(std::get<0>(key), std::get<1>(key), dental);
  }
  // A map does not move its entries when others are added, so references returned earlier remain
  // good.
  return found_.emplace(std::move(key), std::move(info)).first->second;
}

std::string ClaimAnsiVersionFinder::SubmitterVersion(const std::string& lob, const std::string& payer, bool dental) {
  if (!submittersChecked_) {
    // Set before the attempt, so a table that fails to open is not tried again for each further
    // claim.
    submittersChecked_ = true;
    submitters_ = std::make_unique<dbaccess::TCBTable>();
    submitters_->DataBaseName = core::kMainDataBaseName;
    submitters_->SetFileAlias("SUBMIT");
    submitters_->OpenMode = dbaccess::TOpenMode::omReadOnly;
    try {
      submitters_->Open();
    } catch (const dbaccess::ECBOpenError&) {
      // No submitter table: every claim takes the default version.
    }
    if (submitters_->IsOpen()) {
      // The keys built below follow this index, so it has to be chosen before the first Seek.
      submitters_->SetTag("BY_TYLOBPY");
      submitters_->GoTop();
      haveSubmitters_ = !submitters_->Eof();
    }
  }
  if (!haveSubmitters_) return kDefaultVersion;

  const std::string type(1, source_.submitterType);
  const std::string lob3 = common::PadToWidth(lob, 3);
  const auto payer9 = [](std::string_view p) { return common::PadToWidth(p, 9); };
  const bool longPayer = payer.size() > 5;
  const std::string shortPayer = payer.substr(0, 5);
  // Keys run from the most exact to the most general, laid out as one type character, three for
  // the LOB and nine for the payer. Type U, LOB MCA and payer 1234567 are tried as MCA with
  // 1234567, MCA with 12345, blank LOB with 1234567, blank LOB with 12345, MCA with blank payer,
  // and both blank. A payer of five characters or fewer skips the two shortened keys and leaves
  // four.
  std::vector<std::string> keys;
  keys.push_back(type + lob3 + payer9(payer));
  if (longPayer) keys.push_back(type + lob3 + payer9(shortPayer));
  keys.push_back(type + "   " + payer9(payer));
  if (longPayer) keys.push_back(type + "   " + payer9(shortPayer));
  keys.push_back(type + lob3 + std::string(9, ' '));
  keys.push_back(type + std::string(12, ' '));
  for (const std::string& key : keys) {
    if (!submitters_->Seek(key)) continue;
    std::string version = common::Trim(submitters_->FieldAsString(dental ? source_.dentalVersionField : source_.versionField));
    // The first row found decides. If its version is blank the default applies, and the more
    // general keys are not tried.
    return version.empty() ? kDefaultVersion : version;
  }
  return kDefaultVersion;
}

void FindClaimAnsiVersion(core::Core& core, const PrepareFamily& family, const std::string& lob,
                          const std::string& payer, platform::delphi::TDateTime runStart, bool dental,
                          TPrepareClaimAnsiInfoRecord& info) {
  ClaimAnsiVersionFinder finder(core, family, runStart);
  info = finder.Find(lob, payer, dental);
}

bool AnsiVersionDecision::Keeps(const std::string& version) const {
  return std::find(keptVersions.begin(), keptVersions.end(), version) != keptVersions.end();
}

AnsiVersionDecision DecideAnsiVersions(const std::vector<const TPrepareClaimAnsiInfoRecord*>& claimsInOrder) {
  AnsiVersionDecision d;
  // Keeps each version once, in the order in which the claims first bring it.
  for (const auto* claim : claimsInOrder)
    if (!d.Keeps(claim->AnsiVersion)) d.keptVersions.push_back(claim->AnsiVersion);

  if (d.keptVersions.size() > 1) {
    const bool has4010 = d.Keeps(kDefaultVersion);
    const bool has5010 = std::any_of(d.keptVersions.begin(), d.keptVersions.end(), Is5010);
    if (has4010 && has5010) {
      // One claim with SeparateFile is enough, whatever its own version. From 005010A1 and
      // 004010A1 only 004010A1 is then kept for this file.
      for (const auto* claim : claimsInOrder) {
        if (!claim->SeparateFile) continue;
        d.split = {true, kDefaultVersion};
        break;
      }
    }
    // Reached only when the 4010 split did not apply. Here the first flagged claim keeps its own
    // version: with 005010 and 005010A1 in the run and the flag first met on a 005010A1 claim,
    // only 005010A1 stays.
    if (!d.split.Found && has5010) {
      for (const auto* claim : claimsInOrder) {
        if (!claim->SeparateAddendaFiles) continue;
        d.split = {true, claim->AnsiVersion};
        break;
      }
    }
    if (d.split.Found) d.keptVersions = {d.split.AnsiVersion};
  }
  d.runVersionText = d.keptVersions.size() == 1 ? AnsiVersionText(d.keptVersions.front()) : "MIXED";
  return d;
}

std::string AnsiVersionText(const std::string& version) {
  // 005010A1 gives 050 and then A1, so 050A1, while 005010 gives just 050. The min keeps the start
  // position within an empty string, where substr would otherwise throw.
  std::string text = version.substr(std::min<std::size_t>(1, version.size()), 3);
  if (version.size() >= 2 && version[version.size() - 2] == 'A') text += version.substr(version.size() - 2);
  return text;
}

}  // namespace prepare::run
