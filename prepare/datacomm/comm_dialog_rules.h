// The record dialog's rules without its widgets: the linked-field names of
// the claim type, what the settings' captions show and hide, the LOB's
// truncation on leaving it, the field reference Alt+F3 copies and the checks
// of closing with OK.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "prepare/datacomm/comm_record.h"

namespace core {
struct LocalFieldAssignments;
}

namespace prepare::datacomm {

// The edit's linked-field name for the claim type: field + "(1)"
// (institutional) or "(2)" (professional).
std::string CommLinkedField(std::string_view field, bool institutional);
// "COMM->" + the linked-field name without its parenthesised suffix.
std::string CommFieldReference(std::string_view linkedField);

// A trimmed LOB of three characters that begins with "BC" becomes "BC",
// unless inhibited.
std::string CommLobOnExit(std::string_view lob, bool inhibitBluesTruncation);

struct CommLocalSlot {
  bool Visible = false;
  std::string Caption;
  int MaxLength = 40;
};

struct CommCaptions {
  // Communication values 1 to 3: an empty caption hides the row.
  std::array<std::string, 3> VarCaption{};
  std::array<bool, 3> VarVisible{};
  std::array<CommLocalSlot, kCommLocalCount> Local{};
  bool LocalPageVisible = false;  // at least one local caption is set
};

CommCaptions CommCaptionsFor(bool institutional, const core::LocalFieldAssignments& fields);

enum class CommPage { General, HostInfo, Local };
enum class CommFocus { LOB, Desc };

struct CommCloseProblem {
  std::string Message;
  CommFocus Focus = CommFocus::LOB;  // on the General page
};

// Closing with OK: a payer without a LOB (when the key was changed from the
// one opened), then an empty description.
std::optional<CommCloseProblem> CheckCommClose(const CommDialogValues& values, std::string_view openedLob,
                                               std::string_view openedPayer);

}  // namespace prepare::datacomm
