// The answers the record scopes of a run look up again and again: the LOB
// and payer option lists for the claim's LOB and payer, and the
// intermediary code lists for its code. They are kept from claim to claim
// while the LOB, the payer and the options' texts stay; the answers are
// found by where the caller's literal lies (the text is still compared).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/literal_key_cache.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/profprepare/intermediary_lists.h"

namespace profprepare {

class ScopeAnswers {
 public:
  // The answers for this LOB and payer under these options; those kept for
  // others are dropped. Answers handed out stay valid until then.
  void Use(std::string_view lob, std::string_view payer, const prepcore::PrepareOptions& options);

  // "Y" or "N" for the LOB and payer in the option's list.
  const std::string& LobPayer(std::string_view option);
  // The first character of LobPayer for each option of a fixed list (blank
  // for an empty answer), in the list's order. The list is a constant:
  // known by its address.
  std::string_view LobPayerFlags(std::span<const std::string_view> options);
  // Whether `code` is in the list. A line asks a dozen times of the lists
  // of intermediary_lists.h for the code of the last ask: those answers
  // found without a call.
  bool In(std::string_view code, std::string_view list) {
    if (code.size() == listsCode_.size() && prepcore::SameShortName(code.data(), listsCode_.data(), code.size()))
      for (std::size_t i = 0; i < std::size(kIntermediaryLists); ++i)
        if (list.data() == kIntermediaryLists[i]->data() && list.size() == kIntermediaryLists[i]->size() &&
            known_[i] >= 0)
          return known_[i] != 0;
    return in(code, list);
  }
  // The answers for the code of the lists of intermediary_lists.h; -1 for
  // one not asked yet.
  using KnownAnswers = std::array<std::int8_t, 6>;

 private:
  bool in(std::string_view code, std::string_view list);

  const prepcore::PrepareOptions* options_ = nullptr;
  std::uint64_t optionsVersion_ = 0;
  std::string lob_, payer_;
  // A deque, so an answer handed out stays where it is.
  struct LobPayerAnswer {
    std::string option, answer;
  };
  std::deque<LobPayerAnswer> lobPayer_;
  // In front of the deque: a line asks for some twenty of them.
  prepcore::LiteralKeyCache<const std::string*, 256> lobPayerByLiteral_;
  std::deque<std::pair<const std::string_view*, std::string>> flags_;
  // By where the list's text lies, for the code they were answered for.
  struct ListAnswer {
    const char* at = nullptr;
    std::string list;
    bool in = false;
  };
  std::vector<ListAnswer> lists_;
  KnownAnswers known_ = {-1, -1, -1, -1, -1, -1};
  std::string listsCode_;
};

}  // namespace profprepare
