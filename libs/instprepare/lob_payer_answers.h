// The "Y" or "N" of option lists of LOB and payer entries for the claim's
// LOB and payer: the same claim after claim while the options' texts, the
// LOB and the payer stay, so they are looked up again only when one of
// them changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "libs/prepcore/prepare_options.h"

namespace instprepare {

template <const auto& Lists>
class LobPayerAnswers {
 public:
  // In the order of Lists.
  const std::array<std::string, Lists.size()>& For(const prepcore::PrepareOptions& options, std::string_view lob,
                                                   std::string_view payer) {
    if (!known_ || version_ != options.TextsVersion() || lob_ != lob || payer_ != payer) {
      for (std::size_t i = 0; i < Lists.size(); ++i)
        answers_[i] = prepcore::IsLobPayerInList(lob, payer, options.Text(Lists[i]));
      version_ = options.TextsVersion();
      lob_ = lob;
      payer_ = payer;
      known_ = true;
    }
    return answers_;
  }

 private:
  bool known_ = false;
  std::uint64_t version_ = 0;
  std::string lob_, payer_;
  std::array<std::string, Lists.size()> answers_;
};

}  // namespace instprepare
