// The rules of the edit rule table as the engine keeps them: one record per
// rule, grouped by the 19-character FILE + FIELD + FF_LEVEL key, each group in
// run order. The records own the expressions the runs parse and keep.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace edits {

// Which preparation steps a rule text needs, decided once at load so that a
// run skips the others without scanning the text again.
enum PreparationStep : std::uint8_t {
  kPrepareAdmissionDate = 1 << 0,  // mentions C_SERVFROM
  kPrepareExpand = 1 << 1,         // calls an edit-language function
  kPrepareClaimLiterals = 1 << 2,  // names a header field of the claim session
};

std::uint8_t PreparationStepsOf(std::string_view text);

// An earlier kept parse of a rule text whose prepared form changes from
// claim to claim (a line of business pasted in as a literal).
struct TKeptParse {
  EXPR4 Parsed = 0;
  DATA4 Record = 0;
  std::string Text;
};
inline constexpr std::size_t kKeptParseVariants = 3;
using TKeptParses = std::array<TKeptParse, kKeptParseVariants>;

// A rule text cut once at its edit-language calls: the text before each
// call, the call's upper-case name and argument text, and the text after the
// last. Only a text whose calls hold no other call is cut; Cut says so.
struct TEditCallPieces {
  struct Call {
    std::string Before, Name, Arguments;
  };
  bool Known = false;  // the text was looked at
  bool Cut = false;    // the calls below stand for the text
  std::vector<Call> Calls;
  std::string After;
};

struct TEditRecord {
  std::string Name;  // as stored, padded to 20
  bool IsProduction = false;
  bool Fatal = false;
  bool NcciInformational = false;
  bool StopHere = false;
  bool OnceOnly = false;
  std::string SelectText;
  std::string EditText;
  std::string MessageText;
  bool HasPrefilter = false;
  std::string LobList;
  std::string NotLobList;
  bool NsfOnly = false;
  bool AnsiOnly = false;
  std::string NmTypeFilter;
  std::string IdTypeFilter;
  EXPR4 ParsedSelect = 0;
  DATA4 ParsedSelectRecord = 0;
  std::string ParsedSelectText;
  EXPR4 ParsedEdit = 0;
  DATA4 ParsedEditRecord = 0;
  std::string ParsedEditText;
  std::uint8_t SelectSteps = 0;
  std::uint8_t EditSteps = 0;
  // The claim session a kept parse of a text that only takes the session's
  // literals was made in: within it the prepared text cannot change.
  std::uint32_t SelectSession = 0;
  std::uint32_t EditSession = 0;
  // Older kept parses besides the current one, most recent first.
  TKeptParses SelectVariants;
  TKeptParses EditVariants;
  // The texts' calls, cut at their first expansion.
  TEditCallPieces SelectCalls;
  TEditCallPieces EditCalls;
  // The message's placeholders, found at its first failure.
  bool MessageTokensKnown = false;
  std::vector<std::string> MessageTokens;

  TEditRecord() = default;
  TEditRecord(TEditRecord&& other) noexcept;
  TEditRecord& operator=(TEditRecord&& other) noexcept;
  TEditRecord(const TEditRecord&) = delete;
  TEditRecord& operator=(const TEditRecord&) = delete;
  ~TEditRecord();

  // Frees the kept parses and forgets their texts and handles.
  void FreeParsedExpressions();
};

using TEditRuleList = std::vector<TEditRecord>;

// "%-8s%-10s%-1s": the group key of a file, a field and a level letter.
std::string EditGroupKey(std::string_view file, std::string_view field, char level);

class TEditRuleCache {
 public:
  bool Empty() const { return groups_.empty(); }
  // The group's rules in run order; nullptr when the group has none.
  const TEditRuleList* Find(std::string_view key) const;
  TEditRuleList* Find(std::string_view key);
  TEditRuleList& Add(const std::string& key);
  void FreeParsedExpressions();
  void Clear();
  std::size_t GroupCount() const { return groups_.size(); }
  // Changes with every Add and Clear, never coming back to an earlier value:
  // a group found under one generation is still the one to run while the
  // generation stays.
  std::uint64_t Generation() const { return generation_; }
  template <class F>
  void ForEachGroup(F&& f) const {
    for (const auto& [key, list] : groups_) f(key, list);
  }

 private:
  void Changed();

  std::map<std::string, TEditRuleList, std::less<>> groups_;
  std::uint64_t generation_ = 0;
};

// The prefilters of a rule from its C_SELECT text (LOB, NOTLOB, NSF, ANSI).
void DeriveSelectionPrefilters(TEditRecord& rule, std::string_view cSelect);
// The 4-character type code the SELECT of a recurring-row rule compares
// NM_TYPE (or ID_TYPE) with first; empty when it cannot be taken safely.
std::string DeriveTypePrefilter(std::string_view file, std::string_view typeField, std::string_view select);

}  // namespace edits
