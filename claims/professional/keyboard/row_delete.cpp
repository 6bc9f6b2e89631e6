/*
 * Deletes the row that holds the focused edit, once the user agrees. DeleteFocusedRow turns the
 * control's row code and the paging position into a document index, and leaves silently if the row
 * is not stored or holds no data. Service lines and the COB rows are removed through the paging
 * object. The recurring groups are first described as a Target and then share one check and delete
 * through their hooks. Confirm asks the question, and Done starts the claim edit after a delete.
 */
#include "claims/professional/keyboard/row_delete.h"

#include "claims/professional/cobframes/cob_frames.h"
#include <optional>

#include "platform/interaction/interaction.h"

namespace claims::professional::keyboard {

using cobframes::CobPayerOfControl;

namespace {

using namespace recurring_code;
// Row limits of the claim-level and line-level ID groups; rows count from 0, so the last ones are
// 6 and 20.
constexpr int kClaimIdRows = 7, kLineIdRows = 21;

std::string N(int n) { return std::to_string(n); }

}  // namespace

// Any answer other than OK, such as closing the box with Cancel, counts as a refusal.
bool RowDelete::Confirm(const std::string& text, bool warning) {
  return p_.ui.confirm(text, warning ? platform::MessageKind::warning : platform::MessageKind::confirmation,
                       platform::kOkCancel, platform::Button::ok) == platform::ModalResult::ok;
}

// Called after the row is gone, so a refused or impossible delete does not put the claim into
// edit.
void RowDelete::Done() {
  if (p_.ctx.document.startClaimEdit) p_.ctx.document.startClaimEdit();
}

// The groups are tested in turn, and a matching one returns whether or not it deleted anything.
// Codes that match none of the first five groups reach the recurring groups at the end.
void RowDelete::DeleteFocusedRow(std::string_view control) {
  if (!p_.isEdit(control)) return;
  const int g = p_.rowCode(control);
  form::RowPaging& paging = p_.paging;
  auto& doc = p_.ctx.copy();
  const int line = paging.currentLine();

  if (g >= form::kLineRowCode && g < form::kLineRowCode + form::kLineRowsShown) {
    // The first visible row counts here, as a delete needs no row above it. With lineTop 6 and the
    // third visible row, the index is 8 and the question names line item 9.
    const int index = paging.lineTop() + g - form::kLineRowCode;
    if (index >= static_cast<int>(doc.lines.size())) return;
    const document::LineRecord& l = doc.lines[static_cast<std::size_t>(index)];
    if (l.recNo <= 0 || !form::RowPaging::LineHasData(l)) return;
    std::string text = "Ready to delete line item " + N(index + 1) + " on this claim?";
    // Looks at the line's first SVD row alone, and just while COB is active. If it has data, the
    // question becomes a warning that the adjustments go too.
    const bool adjusted = p_.ctx.cobActive && paging.LineSvdRowHasData(index, 0);
    if (adjusted)
      text = "Line-level adjustments have been specified for this service line. These adjustments will be deleted "
             "along with the service line. " + text;
    if (!Confirm(text, adjusted)) return;
    paging.DeleteServiceLine(index);
    // The totals are recalculated after the line is removed, so that its amounts no longer count.
    if (p_.ctx.hooks.recalculateClaimTotals) p_.ctx.hooks.recalculateClaimTotals(false);
    Done();
    return;
  }

  const int payer = CobPayerOfControl(control);
  // Payers count from 1, hence the payer - 1 below; a control without a payer does not match this
  // group.
  if (g >= cobframes::kPayerCasRow && g < cobframes::kPayerCasRow + 3 && payer >= 1) {
    const int row = paging.payerCasTop(payer) + g - cobframes::kPayerCasRow;
    const auto& rows = doc.payers[static_cast<std::size_t>(payer - 1)].cas;
    // The size test must come first, because the screen can show an empty row beyond the stored
    // ones and the next test indexes the vector.
    if (row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].recNo <= 0 ||
        !paging.PayerCasRowHasData(payer, row))
      return;
    if (!Confirm("Ready to delete payer-level CAS line item " + N(row + 1) + " on this claim?", false)) return;
    paging.DeletePayerCasRow(payer, row);
    Done();
    return;
  }
  if (g >= cobframes::kPayerMoaRow && g < cobframes::kPayerMoaRow + 3 && payer >= 1) {
    const int row = paging.payerMoaTop(payer) + g - cobframes::kPayerMoaRow;
    const auto& rows = doc.payers[static_cast<std::size_t>(payer - 1)].moa;
    if (row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].recNo <= 0 ||
        !paging.PayerMoaRowHasData(payer, row))
      return;
    if (!Confirm("Ready to delete payer-level MOA/AMT line item " + N(row + 1) + " on this claim?", false)) return;
    paging.DeletePayerMoaRow(payer, row);
    Done();
    return;
  }
  if (g >= cobframes::kSvdRow && g < cobframes::kSvdRow + 3) {
    // SVD rows belong to the current service line, so without one there is nothing to delete.
    if (line < 0) return;
    const int row = paging.svdTop() + g - cobframes::kSvdRow;
    const auto& rows = doc.lines[static_cast<std::size_t>(line)].svd;
    if (row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].recNo <= 0 ||
        !paging.LineSvdRowHasData(line, row))
      return;
    if (!Confirm("Ready to delete line-level SVD line item " + N(row + 1) + " on this service line?", false)) return;
    paging.DeleteLineSvdRow(line, row);
    Done();
    return;
  }
  if (g >= cobframes::kSvdCasRow && g < cobframes::kSvdCasRow + 3) {
    const int svd = paging.currentSvd();
    if (line < 0 || svd < 0) return;
    const int row = paging.svdCasTop() + g - cobframes::kSvdCasRow;
    const auto& svds = doc.lines[static_cast<std::size_t>(line)].svd;
    // The current SVD position may lie past the stored rows, so it is checked before its CAS rows
    // are read.
    if (svd >= static_cast<int>(svds.size())) return;
    const auto& rows = svds[static_cast<std::size_t>(svd)].cas;
    if (row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].recNo <= 0 ||
        !paging.LineSvdCasRowHasData(line, svd, row))
      return;
    if (!Confirm("Ready to delete line-level CAS line item " + N(row + 1) + " on this SVD line?", false)) return;
    paging.DeleteLineSvdCasRow(line, svd, row);
    Done();
    return;
  }

  // The recurring groups: their unit keeps the rows and the deletes.
  const RecurringRowHooks& r = p_.recurring;
  // Without these two hooks a recurring row can be neither located nor deleted. The check also
  // covers the calls to r.top in displayed.
  if (!r.top || !r.deleteRow) return;
  // What the branches below find out: the group, the row counted from 0, and the question, which
  // shows the row counted from 1.
  struct Target {
    GroupRef group;
    int row;
    std::string text;
  };
  std::optional<Target> t;
  auto displayed = [&](GroupRef ref, int offset) { return r.top(ref) + offset; };
  // Groups that show a single row use offset 0, so the displayed row is the group's top row.
  if (g == kClaimPwk) {
    const GroupRef ref{RecurringGroup::ClaimPwk};
    const int row = displayed(ref, 0);
    t = Target{ref, row, "Ready to delete claim-level PWK line item " + N(row + 1) + " on this claim?"};
  } else if (g == kClaimNote) {
    const GroupRef ref{RecurringGroup::ClaimNote};
    const int row = displayed(ref, 0);
    t = Target{ref, row, "Ready to delete claim-level NTE/K3 line item " + N(row + 1) + " on this claim?"};
  } else if (g >= kTooth && g < kTooth + 3) {
    const GroupRef ref{RecurringGroup::ToothStatus};
    const int row = displayed(ref, g - kTooth);
    t = Target{ref, row, "Ready to delete Tooth Status (DN2) line item " + N(row + 1) + " on this claim?"};
  } else if (g % 2 == 0 && ((g >= kClaimIds && g <= kClaimIds + 8) || (g >= kLineIds && g <= kLineIds + 14))) {
    const bool lineLevel = g >= kLineIds;
    // Each ID group takes up two codes and just the even ones are accepted. Claim offsets 0 to 8
    // give groups 1 to 5, line offsets 0 to 14 give groups 6 to 13; kLineIds + 4, for example, is
    // group 8.
    const int idGroup = lineLevel ? 6 + (g - kLineIds) / 2 : 1 + (g - kClaimIds) / 2;
    const GroupRef ref{RecurringGroup::RefId, idGroup};
    const int row = displayed(ref, 0);
    if (row >= (lineLevel ? kLineIdRows : kClaimIdRows)) return;
    const std::string role = r.roleText ? r.roleText(idGroup) : std::string();
    t = Target{ref, row,
               lineLevel ? "Ready to delete line-level " + role + " ID line item " + N(row + 1) + " on service line " +
                               N(line + 1) + " of this claim?"
                         : "Ready to delete claim-level " + role + " ID line item " + N(row + 1) + " on this claim?"};
  } else if (g >= kLineMisc && g < kLineMisc + 3) {
    const GroupRef ref{RecurringGroup::LineMiscRef};
    const int row = displayed(ref, g - kLineMisc);
    t = Target{ref, row,
               "Ready to delete line-level miscellaneous Reference ID line item " + N(row + 1) + " on service line " +
                   N(line + 1) + " of this claim?"};
  } else if (g == kLinePwk) {
    const GroupRef ref{RecurringGroup::LinePwk};
    const int row = displayed(ref, 0);
    t = Target{ref, row, "Ready to delete line-level PWK line item " + N(row + 1) + " on this service line?"};
  } else if (g == kLineNote) {
    const GroupRef ref{RecurringGroup::LineNote};
    const int row = displayed(ref, 0);
    t = Target{ref, row, "Ready to delete line-level NTE/K3 line item " + N(row + 1) + " on this service line?"};
  } else if (g >= kPayerRefs && g < kPayerRefs + 9) {
    // Nine codes cover three groups of three rows: kPayerRefs + 5 gives j = 1, so group 2 with row
    // offset 2.
    const int j = (g - kPayerRefs) / 3;
    const GroupRef ref{RecurringGroup::PayerRef, j + 1};
    const int row = displayed(ref, g - kPayerRefs - 3 * j);
    t = Target{ref, row, "Ready to delete selected payer-level Reference ID line item on this claim?"};
  }
  if (!t) return;
  // ID groups are tested with rowsHaveDataFrom, the others with rowHasData. If the hook is
  // missing, the row counts as empty and is not deleted.
  const bool hasData = t->group.group == RecurringGroup::RefId
                           ? (r.rowsHaveDataFrom && r.rowsHaveDataFrom(t->group, t->row))
                           : (r.rowHasData && r.rowHasData(t->group, t->row));
  // Without a stored-row test the has-data test alone decides.
  const bool stored = !r.rowStored || r.rowStored(t->group, t->row);
  // Confirm stands last, so the user is asked just about a row that has data and passes the stored
  // test.
  if (!hasData || !stored || !Confirm(t->text, false)) return;
  // The hook reports whether it deleted the row; the claim edit starts on success alone.
  if (r.deleteRow(t->group, t->row)) Done();
}

}  // namespace claims::professional::keyboard
