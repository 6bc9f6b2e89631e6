// The ANSI version of one eligibility request, as the 270 prepare run
// groups its requests and as the eligibility library writes them.
#pragma once

#include <string>
#include <string_view>

#include "common/dated_rules.h"
#include "platform/engine/include/engine4.h"

namespace eligibility {

struct TPrepareRequestAnsiInfoRecord {
  std::string AnsiVersion = "004010A1";
  bool SeparateFile = false;
  bool SeparateAddenda = false;
};

// What the version of a request is chosen from: the claim type's 270 rule
// list with its two switches (Ansi5010PrepareSeparateFile... and
// ...Addenda...), the submitter table on tag BY_TYLOBPY (0: none) and the
// submitter type ('U' institutional, '1' professional).
struct EligibilityVersionSources {
  const common::TPrepare5010ControlList* rules = nullptr;
  bool separateFile = false;
  bool separateAddenda = false;
  DATA4 submit = 0;
  char submitterType = 'U';
};

// A rule in force for the LOB and information source ID on the run's date
// (not dental) gives the version and both flags; otherwise the flags are the
// switches and the version is S_ANSIV270 of the first live submitter row of
// the keys (LOB, source), (LOB, its first 5), (blank, source), (blank, its
// first 5), (LOB, blank), default; "004010A1" when none or empty.
TPrepareRequestAnsiInfoRecord RequestAnsiVersion(const EligibilityVersionSources& sources, std::string_view lob,
                                                 std::string_view sourceId, double runDate);

// True for the three 5010 versions ("005010", "005010A1", "005010A2").
bool IsAnsi5010Version(std::string_view version);

}  // namespace eligibility
