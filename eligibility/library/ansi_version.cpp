/*
 * Settles the version and the two Separate flags of one request, asking the dated rules first and
 * the submitter table second. A matching rule decides all three and ends the search; without one
 * the flags keep the switches and only the version can still change.
 */
#include "eligibility/library/ansi_version.h"

#include "common/text_util.h"
#include "libs/prepcore/submitter_info.h"

namespace eligibility {

TPrepareRequestAnsiInfoRecord RequestAnsiVersion(const EligibilityVersionSources& sources, std::string_view lob,
                                                 std::string_view sourceId, double runDate) {
  TPrepareRequestAnsiInfoRecord info;
  info.SeparateFile = sources.separateFile;
  info.SeparateAddenda = sources.separateAddenda;
  const std::string l = common::Trim(lob), payer = common::Trim(sourceId);
  if (sources.rules != nullptr) {
    std::string version;
    bool separate = false, addenda = false;
    if (common::FindPrepare5010Control(*sources.rules, l, payer, false, runDate, version, separate, addenda)) {
      info.AnsiVersion = version;
      info.SeparateFile = separate;
      info.SeparateAddenda = addenda;
      return info;
    }
  }
  if (sources.submit == 0) return info;
  const FIELD4 field = d4field(sources.submit, "S_ANSIV270");
  if (field == 0) return info;
  auto keys = prepcore::SubmitterFallbackKeys(l, payer);
  // The blank pair goes last, so the default submitter row is reached only when no more specific
  // key has a live row.
  keys.push_back({"", "", false});
  for (const auto& key : keys) {
    if (!prepcore::SeekLiveRow(sources.submit, prepcore::SubmitterKey(sources.submitterType, key.lob, key.payer)))
      continue;
    const std::string version = common::Trim(f4str(field));
    // An empty version on the first live row still ends the search: later keys are not tried and
    // "004010A1" stays.
    if (!version.empty()) info.AnsiVersion = version;
    break;
  }
  return info;
}

bool IsAnsi5010Version(std::string_view version) {
  const std::string_view v = common::TrimView(version);
  return v == "005010" || v == "005010A1" || v == "005010A2";
}

}  // namespace eligibility
