/*
 * Rules of the record dialog written as free functions that keep no state, so they can run without
 * widgets. Two build linked-field names and strip them again, one shortens a LOB, one turns the
 * local field settings into captions and visibility, and one decides whether OK may close the
 * dialog.
 */
#include "prepare/datacomm/comm_dialog_rules.h"

#include <algorithm>

#include "common/lob_lists.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_values.h"

namespace prepare::datacomm {

using dbaccess::TrimBlanks;

std::string CommLinkedField(std::string_view field, bool institutional) {
  return std::string(field) + (institutional ? "(1)" : "(2)");
}

// Without a parenthesis, find gives npos and the whole name is kept; "COMMDESC(2)" becomes
// "COMM->COMMDESC".
std::string CommFieldReference(std::string_view linkedField) {
  const std::size_t open = linkedField.find('(');
  return "COMM->" + std::string(linkedField.substr(0, open));
}

std::string CommLobOnExit(std::string_view lob, bool inhibitBluesTruncation) {
  return common::BluesTruncated(lob, "BC", inhibitBluesTruncation);
}

CommCaptions CommCaptionsFor(bool institutional, const core::LocalFieldAssignments& fields) {
  CommCaptions c;
  // Both claim types share one caption array: institutional reads entries 0 to 2, professional 3
  // to 5.
  const std::size_t first = institutional ? 0 : 3;
  for (std::size_t i = 0; i < 3; ++i) {
    c.VarCaption[i] = TrimBlanks(fields.commVarCaptions[first + i]);
    c.VarVisible[i] = !c.VarCaption[i].empty();
  }
  const auto& locals =
      fields[institutional ? core::LocalFieldSection::DataComm : core::LocalFieldSection::DataComm1500];
  for (std::size_t i = 0; i < c.Local.size() && i < locals.size(); ++i) {
    CommLocalSlot& slot = c.Local[i];
    slot.Caption = TrimBlanks(locals[i].Caption);
    slot.Visible = !slot.Caption.empty();
    // The field holds 40 characters whatever the settings ask for.
    if (slot.Visible && locals[i].Length > 0) slot.MaxLength = std::min(locals[i].Length, 40);
    c.LocalPageVisible = c.LocalPageVisible || slot.Visible;
  }
  return c;
}

std::optional<CommCloseProblem> CheckCommClose(const CommDialogValues& values, std::string_view openedLob,
                                               std::string_view openedPayer) {
  const std::string lob = TrimBlanks(values.LOB), payer = TrimBlanks(values.PayerID);
  // A record opened with a payer and no LOB still passes while its key is unchanged.
  if ((lob != TrimBlanks(openedLob) || payer != TrimBlanks(openedPayer)) && !payer.empty() && lob.empty())
    return CommCloseProblem{"The LOB field is required for specific Payer assignments. Please enter/select the LOB or "
                            "cancel the operation.",
                            CommFocus::LOB};
  if (TrimBlanks(values.Desc).empty()) return CommCloseProblem{"Please specify a description.", CommFocus::Desc};
  return std::nullopt;
}

}  // namespace prepare::datacomm
