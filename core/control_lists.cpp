/*
 * Turns line-based control files into sorted lists in memory. Both loaders empty their list first
 * and fill it only after a successful read, so a failure never leaves old entries behind. The
 * functions without arguments apply them to the program-wide lists and take the path from
 * folders().DataDir, which must be set before they are called.
 */
#include "core/control_lists.h"

#include <algorithm>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/text_lines.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace core {

// CR, LF and the pair CR LF each end one line. "A\r\n\rB" gives "A", "" and "B": the pair is
// skipped as one, and the lone CR then closes an empty line. A last line without a line end is
// kept.
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

namespace {

// Columns counted from 1; a column past the line end is empty.
std::string column(std::string_view line, std::size_t first, std::size_t count) {
  // Has to come before substr, which throws when the start lies beyond the end of the text.
  if (line.size() < first) return {};
  return common::Trim(line.substr(first - 1, count));
}

std::string padKey(std::string_view key) { return core::PadAttachmentTriggerKey(key); }

bool lessText(std::string_view a, std::string_view b) { return common::CompareTextAscii(a, b) < 0; }

bool readLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  const platform::ProfileResult read = platform::readWholeFile(platform::resolvePath(path), bytes);
  if (read.status != platform::ProfileStatus::ok) return false;
  lines = SplitTextLines(bytes);
  return true;
}

}  // namespace

// Reads fixed columns: 20 and 22 for the flags, 24 to 25 for the modifier, and 26 (index 25) for
// the '-' that sets Exclude. A short line is no error; its missing fields stay empty and Exclude
// false.
AttachmentTrigger ParseAttachmentTriggerLine(std::string_view line) {
  AttachmentTrigger trigger;
  trigger.Key = padKey(line);
  trigger.Info.Flag1 = column(line, 20, 1);
  trigger.Info.Flag2 = column(line, 22, 1);
  trigger.Info.Modifier = column(line, 24, 2);
  trigger.Info.Exclude = line.size() >= 26 && line[25] == '-';
  return trigger;
}

bool LoadAttachmentTriggerFile(const std::string& path, AttachmentTriggerList& list) {
  list.clear();
  std::vector<std::string> lines;
  if (!readLines(path, lines)) return false;
  list.reserve(lines.size());
  for (const std::string& line : lines) list.push_back(ParseAttachmentTriggerLine(line));
  // The stable sort keeps entries with equal keys in file order. Unlike the codes below,
  // duplicates are not removed.
  std::stable_sort(list.begin(), list.end(),
                   [](const AttachmentTrigger& a, const AttachmentTrigger& b) { return lessText(a.Key, b.Key); });
  return true;
}

bool LoadNocCodeFile(const std::string& path, NocCodeList& list) {
  list.clear();
  std::vector<std::string> lines;
  if (!readLines(path, lines) || lines.empty()) return false;
  std::stable_sort(lines.begin(), lines.end(), lessText);
  // unique drops only neighbours, so it depends on the sort above using the same comparison. Of
  // equal codes the one that stood first in the file remains.
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const std::string& a, const std::string& b) {
                            return common::CompareTextAscii(a, b) == 0;
                          }),
              lines.end());
  list = std::move(lines);
  return true;
}

bool LoadAttachmentTriggers() {
  return LoadAttachmentTriggerFile(core::folders().DataDir + kAttachmentTriggerFileName, AttachmentTriggers());
}

// Swapping with an empty temporary gives the memory back, which clear() need not do.
void FreeAttachmentTriggers() { AttachmentTriggerList().swap(AttachmentTriggers()); }

bool LoadNocCodes() { return LoadNocCodeFile(core::folders().DataDir + kNocCodeFileName, NocCodes()); }

void FreeNocCodes() { NocCodeList().swap(NocCodes()); }

}  // namespace core
