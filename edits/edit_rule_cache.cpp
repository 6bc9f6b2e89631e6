/*
 * Keeps the edit rules in groups under a fixed-width key and looks after the engine expressions
 * that each rule record owns. A record can only be moved, and a move hands over its expression
 * handles, so each handle is freed once however the lists grow. Adding or clearing groups advances
 * a generation number, by which holders of a found list know when to look it up again. The
 * remaining functions read rule text for the preparation it needs and for cheap prefilters that
 * can spare a run the full SELECT.
 */
#include "edits/edit_rule_cache.h"

#include <atomic>
#include <utility>

#include "common/text_util.h"

namespace edits {

// A plain case-sensitive search, so a match inside a quoted literal counts too. One name can set
// two bits: CLAIM->C_SERVFROM holds both C_SERVFROM and CLAIM->C_, which gives 1 + 4 = 5.
std::uint8_t PreparationStepsOf(std::string_view text) {
  std::uint8_t steps = 0;
  if (text.find("C_SERVFROM") != std::string_view::npos) steps |= kPrepareAdmissionDate;
  if (text.find("RWT_") != std::string_view::npos) steps |= kPrepareExpand;
  if (text.find("CLAIM->C_") != std::string_view::npos) steps |= kPrepareClaimLiterals;
  return steps;
}

// The member defaults are set before the body runs, so the assignment finds zero handles here and
// frees nothing.
TEditRecord::TEditRecord(TEditRecord&& other) noexcept { *this = std::move(other); }

// Members are moved one by one by hand: a field added to the record must be added here too, or it
// is lost when a list grows.
TEditRecord& TEditRecord::operator=(TEditRecord&& other) noexcept {
  if (this == &other) return *this;
  FreeParsedExpressions();
  Name = std::move(other.Name);
  IsProduction = other.IsProduction;
  Fatal = other.Fatal;
  NcciInformational = other.NcciInformational;
  StopHere = other.StopHere;
  OnceOnly = other.OnceOnly;
  SelectText = std::move(other.SelectText);
  EditText = std::move(other.EditText);
  MessageText = std::move(other.MessageText);
  HasPrefilter = other.HasPrefilter;
  LobList = std::move(other.LobList);
  NotLobList = std::move(other.NotLobList);
  NsfOnly = other.NsfOnly;
  AnsiOnly = other.AnsiOnly;
  NmTypeFilter = std::move(other.NmTypeFilter);
  IdTypeFilter = std::move(other.IdTypeFilter);
  // Zeroing the source handle keeps its destructor from freeing the expression this record now
  // owns.
  ParsedSelect = std::exchange(other.ParsedSelect, 0);
  ParsedSelectRecord = std::exchange(other.ParsedSelectRecord, 0);
  ParsedSelectText = std::move(other.ParsedSelectText);
  ParsedEdit = std::exchange(other.ParsedEdit, 0);
  ParsedEditRecord = std::exchange(other.ParsedEditRecord, 0);
  ParsedEditText = std::move(other.ParsedEditText);
  SelectSteps = other.SelectSteps;
  EditSteps = other.EditSteps;
  SelectSession = other.SelectSession;
  EditSession = other.EditSession;
  SelectCalls = std::move(other.SelectCalls);
  EditCalls = std::move(other.EditCalls);
  MessageTokensKnown = other.MessageTokensKnown;
  MessageTokens = std::move(other.MessageTokens);
  for (std::size_t i = 0; i < kKeptParseVariants; ++i) {
    SelectVariants[i] = std::exchange(other.SelectVariants[i], TKeptParse());
    EditVariants[i] = std::exchange(other.EditVariants[i], TKeptParse());
  }
  return *this;
}

TEditRecord::~TEditRecord() { FreeParsedExpressions(); }

// Handles are zeroed after freeing, so the destructor may follow an explicit call without freeing
// twice. The cut calls and message tokens stay, as they depend on the rule's texts and not on a
// parse.
void TEditRecord::FreeParsedExpressions() {
  if (ParsedSelect != 0) expr4free(ParsedSelect);
  if (ParsedEdit != 0) expr4free(ParsedEdit);
  ParsedSelect = ParsedEdit = 0;
  SelectSession = EditSession = 0;
  for (TKeptParses* variants : {&SelectVariants, &EditVariants}) {
    for (TKeptParse& v : *variants) {
      if (v.Parsed != 0) expr4free(v.Parsed);
      v = TKeptParse();
    }
  }
  ParsedSelectRecord = ParsedEditRecord = 0;
  ParsedSelectText.clear();
  ParsedEditText.clear();
}

// BCLINES, L_HCPCS and F give "BCLINES L_HCPCS   F", with the level at index 18. Longer names are
// not cut, and the case stays as given.
std::string EditGroupKey(std::string_view file, std::string_view field, char level) {
  std::string key(file);
  if (key.size() < 8) key.resize(8, ' ');
  key.append(field);
  if (key.size() < 18) key.resize(18, ' ');
  key.push_back(level);
  return key;
}

const TEditRuleList* TEditRuleCache::Find(std::string_view key) const {
  auto it = groups_.find(key);
  return it == groups_.end() ? nullptr : &it->second;
}

// The pointer holds until Clear, since adding other groups to a map does not move this one.
TEditRuleList* TEditRuleCache::Find(std::string_view key) {
  auto it = groups_.find(key);
  return it == groups_.end() ? nullptr : &it->second;
}

// An existing key returns its present list, and the generation moves even then. It moves before
// the caller fills the list, so the filling should end before a group looks itself up.
TEditRuleList& TEditRuleCache::Add(const std::string& key) {
  Changed();
  return groups_[key];
}

void TEditRuleCache::Changed() {
  // One count for every cache, so that a new cache never repeats a
  // generation an old group was found under.
  static std::atomic<std::uint64_t> generations{0};
  generation_ = ++generations;
}

// The lists and the generation stay, so pointers to groups found earlier remain good.
void TEditRuleCache::FreeParsedExpressions() {
  for (auto& [key, list] : groups_) {
    for (auto& rule : list) rule.FreeParsedExpressions();
  }
}

void TEditRuleCache::Clear() {
  Changed();
  groups_.clear();
}

// "LOB=|12 |*NSF" sets LobList to "|12 |" and NsfOnly. Without a star the whole text is the first
// part and only a list can be set.
void DeriveSelectionPrefilters(TEditRecord& rule, std::string_view cSelect) {
  const std::string_view text = common::TrimView(cSelect);
  if (text.empty()) return;
  const std::size_t star = text.find('*');
  const std::string_view first = text.substr(0, star);
  if (first.starts_with("LOB=")) {
    rule.LobList = std::string(first.substr(4));
  } else if (first.starts_with("NOTLOB=")) {
    rule.NotLobList = std::string(first.substr(7));
  }
  if (star == std::string_view::npos) return;
  std::string_view second = text.substr(star + 1);
  const std::size_t secondStar = second.find('*');
  if (secondStar != std::string_view::npos) {
    second = second.substr(0, secondStar);
  } else {
    second = common::TrimView(second);
  }
  if (second == "NSF") rule.NsfOnly = true;
  if (second == "ANSI") rule.AnsiOnly = true;
}

// With BCRECNM and NM_TYPE, "(BCRECNM->NM_TYPE='ABCD').AND.X=1" gives ABCD: the prefix is 19 long,
// so the code sits at 19 to 22. Only the select is upper-cased here, so file and field must come
// in upper case.
std::string DeriveTypePrefilter(std::string_view file, std::string_view typeField, std::string_view select) {
  std::string s(select);
  for (char& ch : s) ch = common::upperAscii(ch);
  const std::string p = "(" + std::string(file) + "->" + std::string(typeField) + "='";
  std::size_t pos = std::string::npos;
  std::string_view terminator = "')";
  if (s.starts_with(p)) {
    pos = 0;
  } else if (std::size_t at = s.find(".AND." + p); at != std::string::npos) {
    pos = at + 5;
  } else if (std::size_t any = s.find(p); any != std::string::npos) {
    pos = any;
    // A comparison found at neither the start nor after .AND. must at least be followed by .AND.
    // to count.
    terminator = "').AND.";
  }
  if (pos == std::string::npos) return {};
  const std::size_t codeAt = pos + p.size();
  if (s.size() < codeAt + 4 + terminator.size()) return {};
  if (std::string_view(s).substr(codeAt + 4, terminator.size()) != terminator) return {};
  // A comparison nested in an outer parenthesis may be only one branch of it, so a depth other
  // than 0 gives no filter.
  int depth = 0;
  for (std::size_t i = 0; i < pos; ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')') --depth;
  }
  if (depth != 0) return {};
  const std::string rest = s.substr(0, pos) + s.substr(codeAt + 4 + terminator.size());
  // A second mention of the field, as in ='ABCD').OR.(...='EFGH'), could admit other codes, so one
  // code cannot stand for the rule.
  if (rest.find("->" + std::string(typeField)) != std::string::npos) return {};
  return s.substr(codeAt, 4);
}

}  // namespace edits
