#include "shell/about/report_secrets.h"

#include <array>

#include "common/text_util.h"
#include "shell/about/technical_report.h"
#include "shell/security/password_hash.h"

namespace shell {

namespace {

// Whole key names that are secrets too short to search for inside others
// ("PASS" would catch "Bypass...").
constexpr std::array<std::string_view, 3> kKnownSecretKeys = {"PASS", "PW", "PIN"};
constexpr std::array<std::string_view, 6> kSecretWords = {"PASSWORD", "PASSWD", "PWD",
                                                           "SECRET", "TOKEN", "CREDENTIAL"};

}  // namespace

bool IsSecretSettingKey(std::string_view key) {
  const std::string upper = common::UpperCase(common::TrimView(key));
  for (std::string_view word : kSecretWords)
    if (upper.find(word) != std::string::npos) return true;
  for (std::string_view known : kKnownSecretKeys)
    if (upper == known) return true;
  return false;
}

std::string WithholdSecretValue(std::string_view line) {
  const std::string_view trimmed = common::TrimView(line);
  if (trimmed.empty() || trimmed.front() == '[' || trimmed.front() == ';') return std::string(line);
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::string(line);
  const std::string_view key = line.substr(0, eq);
  const std::string_view value = line.substr(eq + 1);
  if (!IsSecretSettingKey(key) && !IsPasswordHash(common::TrimView(value))) return std::string(line);
  if (common::TrimView(value).empty()) return std::string(line);
  return std::string(key) + "=" + kWithheldSecretMarker;
}

}  // namespace shell
