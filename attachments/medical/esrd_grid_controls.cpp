/*
 * Turns two constant field lists into the control-table rows of the ESRD lab test and medication
 * grids. Each of the two Add functions puts in a container, then its captions, the edits of its
 * lines, the scroll buttons and a line count. The edits come from gridEdit, which derives name,
 * tag and linked field from one list entry and a line number. The grid logic in esrd_grids.cpp
 * finds the controls again by these names, parses the linked field and tells the grids apart by
 * parent, so a change to any of these strings must be made there as well.
 */
#include "attachments/medical/esrd_grid_controls.h"

#include <utility>

#include "core/forms/control_tag.h"

namespace attachments::medical {

namespace {

using claims::framework::ControlClass;
using claims::framework::ControlSpec;
using claims::framework::ControlTable;
using claims::framework::HandlerRole;
using claims::framework::TextCase;

// One field of a grid line, repeated for each line on screen. The stem and the field name both get
// the line number appended by gridEdit. A lookup of 0 means the field has none, and its edit then
// goes without hrLookup.
struct Column {
  const char* stem;
  const char* field;
  ControlClass cls;
  int length, decimals, lookup;
  const char* caption;
};

// Entry c lands in grid column c + 1, because column 0 holds the line number. The loops in
// AddEsrdLabTestGrid count to a literal 7, so a new entry needs both changed, and kLabStems in
// esrd_grids.cpp too.
constexpr Column kLab[] = {
    {"LabHcpcs", "ML_HCPCS", ControlClass::Edit, 5, 0, kHcpcsLookup, "HCPCS"},
    {"LabMod1", "ML_MOD1", ControlClass::Edit, 2, 0, kModifierLookup, "Mod 1"},
    {"LabMod2", "ML_MOD2", ControlClass::Edit, 2, 0, kModifierLookup, "Mod 2"},
    {"LabPrevVal", "ML_PRVLB", ControlClass::NumEdit, 8, 2, 0, "Previous Value"},
    {"LabPrevDate", "ML_PRVLBDT", ControlClass::DateEdit, 0, 0, 0, "Previous Date"},
    {"LabCurVal", "ML_CURLB", ControlClass::NumEdit, 8, 2, 0, "Current Value"},
    {"LabCurDate", "ML_CURLBDT", ControlClass::DateEdit, 0, 0, 0, "Current Date"},
};

// Grid rows of the medication fields; the section captions take rows 1, 7
// and 10.
struct MedRow {
  Column column;
  int gridRow;
};
// List order is the order in which a line's edits are added, and gridRow rises with it. kMedStems
// in esrd_grids.cpp names the same ten stems and has to follow a change here.
constexpr MedRow kMed[] = {
    {{"MedDocNDC", "ML_NDC", ControlClass::Edit, 11, 0, 0, "NDC"}, 2},
    {{"MedDocUnits", "ML_UNITS", ControlClass::NumEdit, 4, 0, 0, "Units"}, 3},
    {{"MedDocPlace", "ML_PLACE", ControlClass::Edit, 1, 0, 0, "Place"}, 4},
    {{"MedDocRoute", "ML_ROUTE", ControlClass::Edit, 1, 0, 0, "Route"}, 5},
    {{"MedDocFreq", "ML_FREQ", ControlClass::Edit, 6, 0, 0, "Frequency/Duration"}, 6},
    {{"MedDocDialysisDate", "ML_EXTDATE", ControlClass::DateEdit, 0, 0, 0, "Date"}, 8},
    {{"MedDocJustification", "ML_EXTJUST", ControlClass::Edit, 1, 0, 0, "Justification"}, 9},
    {{"MedDocHCPCS", "ML_OSHCPCS", ControlClass::Edit, 5, 0, kHcpcsLookup, "HCPCS"}, 11},
    {{"MedDocPrevTestDate", "ML_OSPRVDT", ControlClass::DateEdit, 0, 0, 0, "Previous Test Date"}, 12},
    {{"MedDocCurTestDate", "ML_OSCURDT", ControlClass::DateEdit, 0, 0, 0, "Current Test Date"}, 13},
};

// row is the 1-based line within the grid, while gridRow and gridColumn are the place on the page.
// They coincide for lab rows but not for medication: MedDocUnits2 has row 2, yet sits at grid row
// 3, column 2.
ControlSpec gridEdit(const Column& c, const std::string& parent, int row, int rowCode, int gridRow, int gridColumn) {
  ControlSpec s;
  s.name = std::string(c.stem) + std::to_string(row);
  s.cls = c.cls;
  s.parent = parent;
  s.tabOrder = ControlTable::kNextTabOrder;
  s.place = {.row = gridRow, .column = gridColumn};
  s.tag = core::forms::MakeControlTag(rowCode + row - 1, c.lookup, false, false, false, false, row == 1);
  // Gives for instance "ML_CURLB(3)". EsrdLineGrids::FieldOf splits this at the parentheses to
  // recover field and row, so the format is shared with it.
  s.linkedField = std::string(c.field) + "(" + std::to_string(row) + ")";
  s.length = c.length;
  s.decimals = c.decimals;
  s.textCase = c.cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal;
  // Grid edits take hrOwnExit where EsrdPatWeight takes hrExit: leaving one has to put its value
  // into the line buffer before the common exit runs.
  s.handlers = claims::framework::hrEnter | claims::framework::hrOwnExit | claims::framework::hrChange |
               (c.lookup ? claims::framework::hrLookup : claims::framework::hrNone);
  return s;
}

ControlSpec label(std::string name, const std::string& parent, int row, int column, std::string caption) {
  return {.name = std::move(name), .cls = ControlClass::Label, .parent = parent, .place = {.row = row, .column = column},
          .caption = std::move(caption)};
}

ControlSpec button(std::string name, const std::string& parent, int row, int column, std::string caption) {
  return {.name = std::move(name), .cls = ControlClass::Button, .parent = parent, .place = {.row = row, .column = column},
          .caption = std::move(caption), .handlers = claims::framework::hrClick};
}

}  // namespace

// The number follows the stem without a separator, so LabMod1 in row 2 is "LabMod12". gridEdit
// builds its names the same way.
std::string LabControl(std::string_view stem, int row) { return std::string(stem) + std::to_string(row); }
std::string MedControl(std::string_view stem, int column) { return std::string(stem) + std::to_string(column); }

void AddEsrdLabTestGrid(ControlTable& table, const std::string& page) {
  const std::string group = "grpEsrdLabTests";
  // Below the patient, claim and audit columns, across them: the grid does
  // not widen the patient's column.
  table.add({.name = group, .cls = ControlClass::Panel, .parent = page, .place = {.row = 1, .column = 0, .columnSpan = 3},
             .caption = " ESRD Lab Test Results "});
  table.add(label("lblEsrdLabTests", group, 0, 0, "Line"));
  for (int c = 0; c < 7; ++c) table.add(label(std::string("lblLabColumn") + kLab[c].stem, group, 0, c + 1, kLab[c].caption));
  // Adds a whole line before the next one, so that the tab order crosses a row first and ends at
  // LabCurDate4, the control where ShortcutKey prepares the wrap to a further line.
  for (int row = 1; row <= kLabRows; ++row) {
    table.add(label("lblLabTestLN" + std::to_string(row), group, row, 0, std::to_string(row)));
    for (int c = 0; c < 7; ++c) table.add(gridEdit(kLab[c], group, row, kLabRowCode, row, c + 1));
  }
  int row = 1;
  // Column 8 is the first one free after the line number and the seven fields. The names must
  // equal those labButton returns.
  for (const auto& [name, caption] : {std::pair{"BtnLabTestLinesUp", "Up"}, std::pair{"BtnLabTestLinesPageUp", "Page Up"},
                                      std::pair{"BtnLabTestLinesPageDown", "Page Down"},
                                      std::pair{"BtnLabTestLinesDown", "Down"}})
    table.add(button(name, group, row++, 8, caption));
  // The EsrdLineGrids constructor hides this count and UpdateLineCounts fills it. It has a
  // fieldName and no "ML_" link, so FieldOf does not take it for a grid edit.
  table.add({.name = "TotalLabTestLines", .cls = ControlClass::NumEdit, .parent = group,
             .place = {.row = 5, .column = 0}, .fieldName = "M_ESRDLCNT", .length = 5});
}

void AddEsrdMedDocGrid(ControlTable& table, const std::string& page) {
  const std::string box = "ScrollBoxEsrdMedicalDocs";
  table.add({.name = "lblEsrdPatWeight", .cls = ControlClass::Label, .parent = page, .place = {.row = 0, .column = 0},
             .caption = "Patient Weight"});
  table.add({.name = "EsrdPatWeight", .cls = ControlClass::NumEdit, .parent = page,
             .tabOrder = ControlTable::kNextTabOrder, .place = {.row = 0, .column = 1}, .fieldName = "M_PTWEIGHT",
             .length = 3, .handlers = claims::framework::hrEnter | claims::framework::hrExit | claims::framework::hrChange});
  table.add({.name = box, .cls = ControlClass::Panel, .parent = page, .place = {.row = 1, .column = 0, .columnSpan = 4}});
  for (int column = 1; column <= kMedColumns; ++column)
    table.add(label("lblMedDocLN" + std::to_string(column), box, 0, column, "Line " + std::to_string(column)));
  table.add(label("lblMedDocMedication", box, 1, 0, "MEDICATION:"));
  table.add(label("lblMedDocExtraDialysis", box, 7, 0, "EXTRA DIALYSIS:"));
  table.add(label("lblMedDocOtherServices", box, 10, 0, "OTHER SERVICES:"));
  for (const MedRow& r : kMed) table.add(label(std::string("lblMedRow") + r.column.stem, box, r.gridRow, 0, r.column.caption));
  // Columns form the outer loop, so the tab order runs down one medication line before the next
  // begins and ends at MedDocCurTestDate3.
  for (int column = 1; column <= kMedColumns; ++column)
    for (const MedRow& r : kMed) table.add(gridEdit(r.column, box, column, kMedRowCode, r.gridRow, column));
  // Row 14 lies just below the last field row, 13, and the four buttons fill columns 0 to 3. Their
  // names must equal those medButton returns.
  int column = 0;
  for (const auto& [name, caption] :
       {std::pair{"BtnMedDocLinesLeft", "Left"}, std::pair{"BtnMedDocLinesPageLeft", "Page Left"},
        std::pair{"BtnMedDocLinesPageRight", "Page Right"}, std::pair{"BtnMedDocLinesRight", "Right"}})
    table.add(button(name, box, 14, column++, caption));
  table.add({.name = "TotalMedDocLines", .cls = ControlClass::NumEdit, .parent = page,
             .place = {.row = 2, .column = 0}, .fieldName = "M_ESRDMCNT", .length = 5});
}

}  // namespace attachments::medical
