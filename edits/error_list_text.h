// What the edit error list window shows and copies: one line per message of
// every entry, marked fatal or informational, the clipboard text of those
// lines, and the window's width and place on the screen.
#pragma once

#include <string>
#include <vector>

#include "edits/validation_list.h"

namespace edits {

struct EditErrorLine {
  int EntryIndex = -1;                           // the entry of the list the line comes from
  const TEditValidationRecord* Entry = nullptr;  // that entry, not owned
  bool IsFatalLine = false;
  bool IsInfoLine = false;
  std::string Text;
};

// The entries in list order, each one's Messages split at carriage returns
// (a line feed after one is skipped); line k of an entry is fatal when its
// FatalList holds "|k|", else informational when it holds "|ik|". Empty
// Messages give no line.
std::vector<EditErrorLine> BuildEditErrorLines(const TEditValidationList& list);

// The text a document stores of its error list: one line per entry in list
// order (informational ones only when asked), field level|fatal|linked
// name|messages|row|sub-row|third row, each line ended by CR LF.
std::string EditErrorStoreText(const TEditValidationList& list, bool includeInformational);

inline constexpr std::size_t kClipboardBreakColumn = 60;

// Every line with " [Fatal]" or " [Info]" appended, broken at the first blank
// at or after column 60 (continuations indented by two blanks), each part
// ended by CR LF.
std::string EditErrorClipboardText(const std::vector<EditErrorLine>& lines);

struct EditErrorWindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
};

// Widened when the longest line needs it (its width + 50 beyond the list
// box), centred on the screen, never wider than the screen: then at its left
// edge with its width.
EditErrorWindowPlacement PlaceEditErrorWindow(int windowWidth, int windowHeight, int listBoxWidth,
                                              int largestTextWidth, int screenLeft, int screenTop, int screenWidth,
                                              int screenHeight);

}  // namespace edits
