/*
 * Turns an edit error list into text and works out where its window goes. BuildEditErrorLines
 * splits the entries into display lines, which EditErrorClipboardText then marks and breaks;
 * EditErrorStoreText reads the list directly instead. The built lines hold pointers into the list,
 * so the list must stay in place while those are used.
 */
#include "edits/error_list_text.h"

#include <string_view>

#include "common/text_util.h"

namespace edits {
namespace {

bool holds(const std::string& fatalList, std::string_view prefix, int line) {
  const std::string token = std::string(prefix) + std::to_string(line) + "|";
  return fatalList.find(token) != std::string::npos;
}

// The parts one clipboard line is output as.
std::vector<std::string_view> clipboardParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (rest.size() > kClipboardBreakColumn) {
    // Index 59 is column 60, and the search only goes forward, so a part may be longer than 60.
    // With 70 characters and blanks at 50 and 64, the break falls at 64, giving parts of 64 and 5.
    const std::size_t blank = rest.find(' ', kClipboardBreakColumn - 1);
    if (blank == std::string_view::npos) break;
    parts.push_back(common::TrimRightView(rest.substr(0, blank + 1)));
    rest = common::TrimView(rest.substr(blank + 1));
  }
  // An empty text still gives one empty part, so its line is kept; a tail that was only blanks
  // adds none.
  if (parts.empty() || !rest.empty()) parts.push_back(rest);
  return parts;
}

}  // namespace

std::vector<EditErrorLine> BuildEditErrorLines(const TEditValidationList& list) {
  std::vector<EditErrorLine> lines;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TEditValidationRecord& entry = list[i];
    std::string_view rest = entry.Messages;
    // k also counts empty pieces between two carriage returns, because the FatalList numbers refer
    // to positions in Messages. A carriage return at the very end adds no line.
    for (int k = 0; !rest.empty(); ++k) {
      const std::size_t cr = rest.find('\r');
      EditErrorLine line;
      line.EntryIndex = static_cast<int>(i);
      line.Entry = &entry;
      line.Text = rest.substr(0, cr);
      line.IsFatalLine = holds(entry.FatalList, "|", k);
      line.IsInfoLine = !line.IsFatalLine && holds(entry.FatalList, "|i", k);
      lines.push_back(std::move(line));
      if (cr == std::string_view::npos) break;
      rest.remove_prefix(cr + 1);
      if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
    }
  }
  return lines;
}

std::string EditErrorClipboardText(const std::vector<EditErrorLine>& lines) {
  std::string out;
  for (const EditErrorLine& line : lines) {
    std::string text = line.Text;
    // The mark is added before the breaking, so it counts towards the column and may land on a
    // continuation.
    if (line.IsFatalLine) {
      text += " [Fatal]";
    } else if (line.IsInfoLine) {
      text += " [Info]";
    }
    bool first = true;
    for (std::string_view part : clipboardParts(text)) {
      if (!first) out += "  ";
      out += part;
      out += "\r\n";
      first = false;
    }
  }
  return out;
}

EditErrorWindowPlacement PlaceEditErrorWindow(int windowWidth, int windowHeight, int listBoxWidth,
                                              int largestTextWidth, int screenLeft, int screenTop, int screenWidth,
                                              int screenHeight) {
  EditErrorWindowPlacement place;
  place.width = windowWidth;
  // A text of 600 in a list box of 472 gives 178, so a window of 480 becomes 658. A negative
  // result never narrows the window.
  const int extra = largestTextWidth - listBoxWidth + 50;
  if (extra > 0) place.width += extra;
  place.left = screenLeft + (screenWidth - place.width) / 2;
  if (place.width > screenWidth) {
    place.left = screenLeft;
    place.width = screenWidth;
  }
  place.top = screenTop + screenHeight / 2 - windowHeight / 2;
  return place;
}

}  // namespace edits

namespace edits {

// An entry with empty Messages still gets its line here, such as "1|0|Name||2|0|0".
std::string EditErrorStoreText(const TEditValidationList& list, bool includeInformational) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TEditValidationRecord& e = list[i];
    if (e.IsInfo && !includeInformational) continue;
    text += e.FieldLevel ? "1|" : "0|";
    text += e.IsFatal ? "1|" : "0|";
    text += e.LinkedName + "|" + e.Messages + "|" + std::to_string(e.RowKeyA) + "|" + std::to_string(e.RowKeyB) + "|" +
            std::to_string(e.RowKeyC) + "\r\n";
  }
  return text;
}

}  // namespace edits
