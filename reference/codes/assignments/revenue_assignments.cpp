/*
 * Lists and edits the REVL rows of one revenue code. A query filtered by that code and the chosen
 * LOB feeds the list, while key checks, appends and copies go through separate tables opened for
 * the task, so the query must be run again before the list shows their result. The code has to be
 * set before the query is first run, because the filter, the keys and the written rows all take it
 * from there. The editing operations share one busy flag, which turns away a second operation
 * started while a dialog is still up.
 */
#include "reference/codes/assignments/revenue_assignments.h"

#include "core/core_state.h"
#include "core/record_lock.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/assignments/assignment_support.h"

namespace reference::codes::assignments {

using dbaccess::TrimBlanks;

namespace {
constexpr const char* kLockName = "Revenue Code Assignment";
}

// Index 0 is the "<< All LOBs >>" item, so it gives an empty LOB, as does an index outside the
// list; the item's text therefore never reaches a key or a field.
std::string RevlRequest::ChosenLob() const {
  if (LobIndex <= 0 || LobIndex >= static_cast<int>(Lobs.size())) return {};
  return Lobs[static_cast<std::size_t>(LobIndex)];
}

std::optional<std::string> CheckRevl(const RevlRequest& request, bool allowRateAndHcpcs) {
  // The length is taken after trimming: " 11 " passes, "1" is refused, and blanks alone count as
  // empty.
  const std::size_t tob = TrimBlanks(request.Tob).size();
  if (tob != 0 && tob != 2) return std::string("The TOB value must be 2 chararters (or left empty).");
  // Flags follow the order of kRevlFlagFields, so 2 is REVL_RATE and 3 is REVL_HCPC; reordering
  // that array would change what is tested here.
  if (!allowRateAndHcpcs && request.Flags[2] && request.Flags[3])
    return std::string("You may not specify that both Rate Required and HCPCS Required.");
  return std::nullopt;
}

// The texts enter as literals; "" equals a blank field under the engine's =.
std::string RevlQueryExpr(const std::string& revenueCode, const std::string& lob) {
  const std::string code = dbaccess::QuoteExprText(revenueCode);
  // Without a LOB the filter is the code alone, so rows of all LOBs are listed.
  if (lob.empty()) return code + "=REVL_REVCD";
  // A row with a blank LOB applies to all LOBs, so it is listed beside the chosen one: for "MC",
  // both blank and "MC" rows of the code pass, and "BC" rows do not.
  return "((\"\"=REVL_LOB).OR.(" + dbaccess::QuoteExprText(lob) + "=REVL_LOB)).AND.(" + code + "=REVL_REVCD)";
}

// Within a LOB the digit puts blank, IP and OP before the other TOBs: blank sorts as "0  ", IP as
// "0IP" and 11 as "111". Without it, 11 would come ahead of IP.
std::string RevlSortExpr() {
  return "REVL_LOB+IIF(REVL_TOB=\"IP\".OR.REVL_TOB=\"OP\".OR.REVL_TOB=\"  \",\"0\",\"1\")+REVL_TOB";
}

// "450" becomes "0450" and "7" becomes "0007", while "04500" is refused for its length.
std::optional<std::string> CopySourceCode(const std::string& answer) {
  std::string code = TrimBlanks(answer);
  while (code.size() <= 3) code = "0" + code;
  if (code.size() != 4) return std::nullopt;
  return code;
}

// A flag reads "Yes" only when its trimmed text starts with a capital T or Y, so a blank flag
// reads "No". Other fields come back untrimmed.
std::string RevlDisplay(const std::string& field, const std::string& raw) {
  const std::string t = TrimBlanks(raw);
  if (field == "REVL_LOB" || field == "REVL_TOB") return t.empty() ? "<ALL>" : t;
  for (const char* f : kRevlFlagFields)
    if (field == f) return !t.empty() && (t[0] == 'T' || t[0] == 'Y') ? "Yes" : "No";
  return raw;
}

RevenueAssignments::RevenueAssignments(core::Core& core, RevlDialog& dialog) : core_(core), dialog_(dialog) {
  query_.Name = "RevLQuerySet";
  query_.SetDataBaseName("cdbOrb");
  query_.SetFileAlias("REVL");
  query_.LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

RevenueAssignments::~RevenueAssignments() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed.
  try {
    Close();
  } catch (...) {
  }
}

void RevenueAssignments::Open() {
  lobs_ = LobCodes(LobList::Institutional);
  lobs_.insert(lobs_.begin(), kAllLobsRevItem);
  lob_ = 0;
  RunQuery();
}

void RevenueAssignments::Close() { query_.Close(); }

// Only the lower bound is checked, so SetLob must be given an index inside Lobs().
std::string RevenueAssignments::Lob() const { return lob_ <= 0 ? std::string() : TrimBlanks(lobs_[static_cast<std::size_t>(lob_)]); }

std::string RevenueAssignments::Caption() const { return TrimBlanks(RevenueCode) + " -- " + RevenueDescription; }

void RevenueAssignments::SetLob(int index) {
  lob_ = index;
  RunQuery();
}

// The query is closed before its expressions change and then opened anew, which leaves the list on
// its first row, not on the one selected before.
void RevenueAssignments::RunQuery() {
  query_.Close();
  query_.SetQueryExpr(RevlQueryExpr(RevenueCode, Lob()));
  query_.SetSortExpr(RevlSortExpr());
  query_.Open();
  query_.First();
}

bool RevenueAssignments::HasRow() { return query_.IsFileOpen() && query_.IsValidRecord(); }

// Without the update right a row can still be opened, but under the caption "&View"; ViewUpdate
// then makes the request read-only.
RevlButtons RevenueAssignments::Buttons() {
  RevlButtons b;
  const bool change = MayUpdateReferenceFiles(core_);
  b.New = change;
  b.Update = HasRow();
  b.UpdateCaption = change ? "&View/Update" : "&View";
  b.Delete = change && b.Update;
  b.Copy = change;
  return b;
}

// The key is LOB, code and TOB at fixed widths of 3, 4 and 2: LOB "MC", code "0450" and TOB "11"
// give "MC 045011". Unpadded parts would shift the ones after them.
bool RevenueAssignments::KeyOnFile(const std::string& lob, const std::string& tob) {
  ScopedTable check("REVL", "BY_REVLKEY");
  return check.Holds(Padded(lob, 3) + Padded(RevenueCode, 4) + Padded(tob, 2));
}

void RevenueAssignments::New() {
  if (busy_) return;
  BusyGuard busy(busy_);
  RevlRequest r;
  r.RevenueCaption = Caption();
  r.Lobs = lobs_;
  r.LobIndex = 0;
  r.Flags[0] = true;
  r.AuditUser = core_.SessionUserID;
  r.AuditAdded = platform::delphi::Date();
  auto& ui = platform::currentInteraction();
  // The same request goes back into the dialog after a duplicate key or a failed append, so the
  // user's entries are kept; Cancel ends the loop with nothing written.
  while (dialog_.Execute(r)) {
    const std::string tob = TrimBlanks(r.Tob);
    if (KeyOnFile(r.ChosenLob(), tob)) {
      ui.message(
          "The specified LOB/TOB code combination already exists for this revenue code. Please specify a unique code "
          "combination or cancel the operation. Use the 'View/Update' option to modify an existing revenue code "
          "assignment.",
          platform::MessageKind::error);
      continue;
    }
    {
      ScopedTable t("REVL", "BY_REVLKEY");
      t->AppendStart();
      t->ReplaceString("REVL_LOB", r.ChosenLob());
      t->ReplaceString("REVL_REVCD", RevenueCode);
      t->ReplaceString("REVL_TOB", tob);
      for (std::size_t i = 0; i < kRevlFlagFields.size(); ++i) t->ReplaceBoolean(kRevlFlagFields[i], r.Flags[i]);
      t->ReplaceString("REVL_USER", core_.SessionUserID);
      t->ReplaceDate("REVL_ADDDT", platform::delphi::Date());
      const bool added = t->AppendEnd();
      t->Unlock();
      if (!added) {
        ui.message("The revenue code assignment could not be added.", platform::MessageKind::error);
        continue;
      }
    }
    RunQuery();
    return;
  }
}

void RevenueAssignments::ViewUpdate() {
  if (busy_) return;
  BusyGuard busy(busy_);
  if (!HasRow()) {
    if (query_.Active()) query_.Refresh();
    return;
  }
  // The row is reread before its values fill the dialog, so the edit starts from what is stored
  // now.
  query_.Refresh();
  RevlRequest r;
  r.RevenueCaption = Caption();
  r.Lobs = lobs_;
  const std::string rowLob = TrimBlanks(query_.FieldAsString("REVL_LOB"));
  const std::string rowTob = TrimBlanks(query_.FieldAsString("REVL_TOB"));
  r.LobIndex = 0;
  if (!rowLob.empty()) {
    r.LobIndex = -1;
    for (std::size_t i = 1; i < r.Lobs.size(); ++i)
      if (r.Lobs[i] == rowLob) r.LobIndex = static_cast<int>(i);
    // A stored LOB missing from the list is added to this request's copy only and locked. With
    // four items in the list it becomes index 4, and saving keeps it instead of turning it into
    // "all LOBs".
    if (r.LobIndex < 0) {
      r.Lobs.push_back(rowLob);
      r.LobIndex = static_cast<int>(r.Lobs.size()) - 1;
      r.LobEnabled = false;
    }
  }
  r.Tob = rowTob;
  for (std::size_t i = 0; i < kRevlFlagFields.size(); ++i) r.Flags[i] = query_.FieldAsBoolean(kRevlFlagFields[i]);
  r.AuditUser = query_.FieldAsString("REVL_USER");
  r.AuditAdded = query_.FieldAsDate("REVL_ADDDT");
  r.AuditChanged = query_.FieldAsDate("REVL_CHGDT");
  r.ReadOnly = !MayUpdateReferenceFiles(core_);
  while (dialog_.Execute(r)) {
    if (r.ReadOnly) return;
    const std::string tob = TrimBlanks(r.Tob);
    // The key is looked up only when LOB or TOB changed; otherwise the row would find itself and
    // be refused as a duplicate.
    if ((r.ChosenLob() != rowLob || tob != rowTob) && KeyOnFile(r.ChosenLob(), tob)) {
      platform::currentInteraction().message(
          "The modified LOB/TOB code combination already exists for this revenue code. Please specify a unique code "
          "combination or cancel the operation.",
          platform::MessageKind::error);
      continue;
    }
    if (!core::LockDataSetRecord(query_, kLockName)) return;
    try {
      query_.ReplaceString("REVL_LOB", r.ChosenLob());
      query_.ReplaceString("REVL_REVCD", RevenueCode);
      query_.ReplaceString("REVL_TOB", tob);
      for (std::size_t i = 0; i < kRevlFlagFields.size(); ++i) query_.ReplaceBoolean(kRevlFlagFields[i], r.Flags[i]);
      query_.ReplaceString("REVL_USER", core_.SessionUserID);
      query_.ReplaceDate("REVL_CHGDT", platform::delphi::Date());
    } catch (...) {
      query_.PostAndUnlock();
      throw;
    }
    query_.PostAndUnlock();
    // A changed LOB or TOB can move the row in the sort or out of the filter, so the query is run
    // again.
    RunQuery();
    return;
  }
}

void RevenueAssignments::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  if (DeleteCurrentRow(query_, "Ready to delete the selected revenue code TOB assignment?", kLockName)) RunQuery();
}

void RevenueAssignments::Copy() {
  if (busy_) return;
  BusyGuard busy(busy_);
  auto& ui = platform::currentInteraction();
  {
    ScopedTable check("REVL", "BY_REVCD");
    // The scope spans the code followed by the five characters of LOB and TOB, from blanks to
    // "ZZZZZ". One row in it is enough to stop the copy, so copied rows never mix with existing
    // ones.
    check->SetScope(Padded(RevenueCode, 4) + "     ", Padded(RevenueCode, 4) + "ZZZZZ");
    check->GoTop();
    if (!check->Eof()) {
      ui.message("Please delete all current assignments before copying the assignment set from another revenue code.",
                 platform::MessageKind::warning);
      return;
    }
  }
  const std::optional<std::string> answer = dialog_.AskSourceCode();
  if (!answer) return;
  const std::optional<std::string> source = CopySourceCode(*answer);
  if (!source) return;
  {
    // Reading and appending use two tables, so an append does not move the position of the loop
    // over the source rows.
    ScopedTable from("REVL", "BY_REVCD");
    ScopedTable to("REVL", "BY_REVLKEY");
    from->SetScope(*source + "     ", *source + "ZZZZZ");
    for (from->GoTop(); !from->Eof(); from->Skip(1)) {
      // Every copied row starts blank: no field of another row, the change
      // date included, is carried into it.
      to->AppendStart();
      to->ReplaceString("REVL_LOB", from->FieldAsString("REVL_LOB"));
      to->ReplaceString("REVL_TOB", from->FieldAsString("REVL_TOB"));
      to->ReplaceString("REVL_REVCD", RevenueCode);
      for (const char* f : kRevlFlagFields) to->ReplaceBoolean(f, from->FieldAsBoolean(f));
      // The copy counts as a new row: it carries the current user and today's date, not those of
      // the source.
      to->ReplaceString("REVL_USER", core_.SessionUserID);
      to->ReplaceDate("REVL_ADDDT", platform::delphi::Date());
      to->ReplaceDate("REVL_CHGDT", 0);
      // A row that fails is reported and the loop goes on, so the copied set can be incomplete;
      // rows already added stay.
      if (!to->AppendEnd())
        ui.message("The assignment for LOB '" + TrimBlanks(from->FieldAsString("REVL_LOB")) + "', TOB '" +
                       TrimBlanks(from->FieldAsString("REVL_TOB")) + "' could not be copied.",
                   platform::MessageKind::error);
      to->Unlock();
    }
  }
  query_.Refresh();
  RunQuery();
}

}  // namespace reference::codes::assignments
