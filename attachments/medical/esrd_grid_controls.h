// The controls of the two ESRD line grids as control-table rows, for the
// entry form's table: the lab test grid (four rows of seven edits) in
// grpEsrdLabTests and the medication grid (three columns of ten edits) in
// ScrollBoxEsrdMedicalDocs, with their labels, scroll buttons and the
// hidden line counts. Grid places are the headless geometry: lab rows run
// down, medication lines run across.
#pragma once

#include <string>
#include <string_view>

#include "claims/framework/control_table.h"

namespace attachments::medical {

inline constexpr int kLabRows = 4;
inline constexpr int kMedColumns = 3;
inline constexpr int kLabRowCode = 200;  // rows 200..203
inline constexpr int kMedRowCode = 300;  // columns 300..302
inline constexpr int kHcpcsLookup = 13;
inline constexpr int kModifierLookup = 19;

// Adds grpEsrdLabTests with its grid to page (the ESRD general page).
void AddEsrdLabTestGrid(claims::framework::ControlTable& table, const std::string& page);
// Adds ScrollBoxEsrdMedicalDocs with its grid, EsrdPatWeight and the
// hidden medication count to page (the medical documentation page).
void AddEsrdMedDocGrid(claims::framework::ControlTable& table, const std::string& page);

// The grid control names of a row (1-based): the first and the last of a
// row's tab order.
std::string LabControl(std::string_view stem, int row);  // "LabHcpcs" -> "LabHcpcs2"
std::string MedControl(std::string_view stem, int column);

}  // namespace attachments::medical
