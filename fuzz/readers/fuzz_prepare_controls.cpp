// The prepare libraries' control files on arbitrary bytes: the LOB list,
// an option file read over option tables of each kind (switches, per-LOB
// switches, texts, delimiters, implications) and the roster control file.
// The input is the LOB list, a zero byte, then the option text. Never
// crashes or throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/control_file.h"
#include "libs/prepcore/prepare_lob_list.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/roster/control_settings.h"

namespace {

constexpr prepcore::PrepareSwitchDef kSwitches[] = {
    {"PAYER_BREAK", false, "", true},
    {"ANSI_ONLY", true, "S_ANSI", false},
    {"USE_DA2", false, "", true},
};
constexpr prepcore::PrepareTextDef kTexts[] = {
    {"ELEMENT_SEP", "*", prepcore::TextOptionKind::Delimiter, "S_ELEMSEP"},
    {"RECEIVER", "", prepcore::TextOptionKind::Text, ""},
    {"VERSION", "", prepcore::TextOptionKind::Always, ""},
};
constexpr prepcore::PrepareImplication kImplications[] = {
    {"USE_DA2", "PAYER_BREAK", false},
    {"PAYER_BREAK", "ANSI_ONLY", true},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find('\0');
  const std::string_view lobText = bytes.substr(0, cut);
  const std::string_view optionText = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
  const bool ansi = size > 0 && (data[size - 1] & 1) != 0;

  prepcore::PrepareLobList lobs;
  lobs.LoadText(lobText);

  common::NameValueFile file;
  file.LoadText(optionText);
  prepcore::PrepareOptions options({kSwitches, kTexts, kImplications});
  options.ReadPrepareOptions(file, ansi);
  for (const prepcore::PrepareSwitchDef& s : kSwitches) {
    options.ReadLobSwitch(file, s.key, lobText.substr(0, 6));
    options.On(s.key);
  }
  for (const prepcore::PrepareTextDef& t : kTexts) options.Text(t.key);
  file.UpperValueOfExactName(lobText.substr(0, 12));

  roster::ParseRosterControlText(optionText);
  return 0;
}
