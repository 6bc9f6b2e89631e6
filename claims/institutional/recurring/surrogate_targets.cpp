/*
 * Moves an error reported on a hidden surrogate control to a visible control, with its row and
 * linked name. The suffix of the control's name is cut off first and tells whether the first row,
 * the first empty row or a provider's name is meant; the stem that remains picks the group. Filled
 * rows are looked up in the form's view for the codes and in the working copy for the other
 * groups, so both must be current when this runs. The target is written only after a group has
 * matched, so a false result leaves it as it was.
 */
#include "claims/institutional/recurring/surrogate_targets.h"

#include "common/text_util.h"

#include <array>
#include <string>

#include "claims/institutional/document/row_tests.h"
#include "claims/institutional/recurring/recurring_groups.h"

namespace claims::institutional::recurring {

namespace {

using claims::error_display::FirstEmptySlot;

using common::Trim;

struct CodeGroup {
  std::string_view stem;  // "CondCode"
  int rows;
};
// Each code row has a numbered control of its own, so these groups answer with a control name such
// as CondCode3 and leave both target rows at 0.
constexpr CodeGroup kCodeGroups[] = {{"CondCode", 16}, {"OccCode", 16}, {"SpanCode", 10}, {"ValueCode", 16}};

constexpr std::string_view kFirstLine = "SurrogateFirstLine";
constexpr std::string_view kFirstEmpty = "SurrogateFirstEmptyLine";

// Empty when there is no control table, no such control or no linked field. The name branch takes
// that as no match; the code branch passes it on as the linked name.
std::string LinkedOf(const form::InstitutionalFormContext& ctx, std::string_view control) {
  const framework::ControlSpec* c = ctx.controls ? ctx.controls->find(control) : nullptr;
  return c ? c->linkedField : std::string();
}

}  // namespace

bool MapSurrogateErrorTarget(form::InstitutionalFormContext& ctx, claims::error_display::ErrorTarget& target,
                             const claims::error_display::PositionKey& key) {
  const std::string name = target.control;
  bool firstEmpty = false;
  std::string stem;
  if (name.ends_with(kFirstEmpty)) {
    firstEmpty = true;
    stem = name.substr(0, name.size() - kFirstEmpty.size());
  } else if (name.ends_with(kFirstLine)) {
    stem = name.substr(0, name.size() - kFirstLine.size());
  } else if (name.ends_with("NameSurrogate")) {
    stem = name.substr(0, name.size() - std::string_view("NameSurrogate").size());
    // For example, RenderPhysNameSurrogate becomes RenderPhysLastOrgName.
    const std::string last = stem + "LastOrgName";
    const std::string linked = LinkedOf(ctx, last);
    if (linked.empty()) return false;
    const bool line = stem.starts_with("Line");
    target.control = last;
    target.linkedName = linked;
    target.rowA = line ? std::max(ctx.copy().currentLine, 0) : 0;
    target.rowB = 0;
    if (key) target.position = key(last, target.rowA, 0);
    return true;
  } else {
    return false;
  }
  document::WorkingCopy& copy = ctx.copy();
  const int line = std::max(copy.currentLine, 0);
  // A claim group puts its row in rowA and in the key's second number; a line group puts the line
  // in rowA and the key's first number, and its row in rowB.
  auto place = [&](const std::string& control, const std::string& linkedName, int rowA, int rowB, int keyRow,
                   int keySub) {
    target.control = control;
    target.linkedName = linkedName;
    target.rowA = rowA;
    target.rowB = rowB;
    if (key) target.position = key(control, keyRow, keySub);
    return true;
  };
  for (const CodeGroup& g : kCodeGroups) {
    if (stem != g.stem) continue;
    int row = 1;
    if (firstEmpty) {
      row = 0;
      // With CondCode1 and CondCode2 filled this stops at 3; when every code is filled the error
      // goes to the first one.
      for (int k = 1; k <= g.rows && row == 0; ++k)
        if (Trim(ctx.view.value(std::string(g.stem) + std::to_string(k))).empty()) row = k;
      if (row == 0) row = 1;
    }
    const std::string control = std::string(g.stem) + std::to_string(row);
    return place(control, LinkedOf(ctx, control), 0, 0, 0, 0);
  }
  if (stem == "ClmPwk") {
    const int row = firstEmpty ? FirstEmptySlot(document::kPaperworkRows, [&](int r) {
      return document::PaperworkHasData(copy.claimPaperwork[static_cast<std::size_t>(r)]);
    })
                               : 0;
    return place("ClmPwkType", "RE_PWRTC", row, 0, 0, row);
  }
  if (stem == "ClmNote") {
    const int row = firstEmpty ? FirstEmptySlot(document::kNoteRows, [&](int r) {
      return document::NoteHasData(copy.notes[static_cast<std::size_t>(r)]);
    })
                               : 0;
    return place("ClmNoteType", "RE_NTTYP", row, 0, 0, row);
  }
  if (stem == "LinePwk") {
    int row = 0;
    if (firstEmpty && line < copy.lines.size())
      row = FirstEmptySlot(document::kPaperworkRows, [&](int r) {
        return document::PaperworkHasData(copy.lines[line].paperwork[static_cast<std::size_t>(r)]);
      });
    // The control is the first visible row's whatever the row; the linked name counts from 1, so
    // row 0 gives RE_PWRTC(1),PWL.
    return place("LinePwkType1", "RE_PWRTC(" + std::to_string(row + 1) + "),PWL", line, row, line, row);
  }
  if (stem.ends_with("ID")) {
    const std::string group = stem.substr(0, stem.size() - 2);
    for (int role = 0; role < 10; ++role) {
      if (RefIdStem(role) != group) continue;
      const std::string control = group + "ID";
      const std::string type(document::RefIdRoles()[static_cast<std::size_t>(role)].code);
      const bool lineRole = role >= document::kClaimRefIdRoles;
      int row = 0;
      if (firstEmpty) {
        const int rows = lineRole ? document::kLineRefIdRows : document::kClaimRefIdRows;
        row = FirstEmptySlot(rows, [&](int r) {
          // Claim roles come first in the role numbering, so a line role's index is lowered by
          // their number to reach the line's own array.
          if (!lineRole)
            return document::RefIdHasData(copy.claimRefIds[static_cast<std::size_t>(role)][static_cast<std::size_t>(r)]);
          return line < copy.lines.size() &&
                 document::RefIdHasData(
                     copy.lines[line].refIds[static_cast<std::size_t>(role - document::kClaimRefIdRoles)]
                                            [static_cast<std::size_t>(r)]);
        });
      }
      const std::string linked = "ID_ID(" + std::to_string(row + 1) + ")," + type;
      return lineRole ? place(control, linked, line, row, line, row) : place(control, linked, row, 0, 0, row);
    }
  }
  return false;
}

}  // namespace claims::institutional::recurring
