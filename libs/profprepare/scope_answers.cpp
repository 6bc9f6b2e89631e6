/*
 * Remembers list lookups in stores with different lifetimes. LOB and payer answers are worked out
 * on first ask and kept in a deque, with a literal-address cache in front and flag strings built
 * from them; Use empties all three together. Intermediary answers hang on the code alone, so Use
 * leaves them and in() resets them itself when another code arrives.
 */
#include "libs/profprepare/scope_answers.h"

#include <cstring>
#include <iterator>
#include <tuple>

#include "libs/profprepare/intermediary_lists.h"

namespace profprepare {

// Has to run before the first LobPayer, since options_ starts as null. The version is compared
// too, because texts can change inside the same options object without its address changing.
void ScopeAnswers::Use(std::string_view lob, std::string_view payer, const prepcore::PrepareOptions& options) {
  if (options_ == &options && optionsVersion_ == options.TextsVersion() && lob_ == lob && payer_ == payer) return;
  options_ = &options;
  optionsVersion_ = options.TextsVersion();
  lob_.assign(lob);
  payer_.assign(payer);
  lobPayer_.clear();
  lobPayerByLiteral_.Clear();
  flags_.clear();
}

const std::string& ScopeAnswers::LobPayer(std::string_view option) {
  if (const std::string* const* hit = lobPayerByLiteral_.Find(option)) return **hit;
  const LobPayerAnswer* answer = nullptr;
  // An equal text may come from a literal at another address; the scan finds it, so the deque
  // holds one entry per text.
  for (const LobPayerAnswer& a : lobPayer_)
    if (a.option == option) {
      answer = &a;
      break;
    }
  if (answer == nullptr) {
    lobPayer_.push_back({std::string(option), prepcore::IsLobPayerInList(lob_, payer_, options_->Text(option))});
    answer = &lobPayer_.back();
  }
  lobPayerByLiteral_.Put(option, answer->option, &answer->answer);
  return answer->answer;
}

std::string_view ScopeAnswers::LobPayerFlags(std::span<const std::string_view> options) {
  for (const auto& [at, flags] : flags_)
    if (at == options.data()) return flags;
  std::string flags;
  for (const std::string_view option : options) {
    const std::string& answer = LobPayer(option);
    flags.push_back(answer.empty() ? ' ' : answer.front());
  }
  flags_.emplace_back(options.data(), std::move(flags));
  return flags_.back().second;
}

namespace {

// The lists the writers pass a hundred times a claim. Their texts are
// constants: one that lies at a list's address with its size is that list.
constexpr const auto& kKnownLists = kIntermediaryLists;
static_assert(std::size(kKnownLists) == std::tuple_size_v<decltype(ScopeAnswers::KnownAnswers{})>);

}  // namespace

bool ScopeAnswers::in(std::string_view code, std::string_view list) {
  if (listsCode_.size() != code.size() || std::memcmp(listsCode_.data(), code.data(), code.size()) != 0) {
    lists_.clear();
    known_.fill(-1);
    listsCode_.assign(code);
  }
  for (std::size_t i = 0; i < std::size(kKnownLists); ++i)
    if (list.data() == kKnownLists[i]->data() && list.size() == kKnownLists[i]->size()) {
      if (known_[i] < 0) known_[i] = InList(code, list) ? 1 : 0;
      return known_[i] != 0;
    }
  // The text is compared besides the address, so a buffer reused for another list does not get the
  // earlier list's answer.
  for (const ListAnswer& a : lists_)
    if (a.at == list.data() && a.list == list) return a.in;
  const bool in = InList(code, list);
  lists_.push_back({list.data(), std::string(list), in});
  return in;
}

}  // namespace profprepare
