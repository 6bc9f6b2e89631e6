// Small forms of the framework tests, built on the real claim tables: a
// header part, a code-cell group, a line group with its anchors, and the
// installed structure dictionary to check them against.
#pragma once

#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "dbaccess/cb_dictionary.h"

namespace claims::framework::testing {

// The tables of install/server/Stru.txt, read once.
const std::vector<dbaccess::TFileNode>& InstalledStructures();

// PageControl1 with tabPatient and tabLines, the button panel PanelButton.
// Header edits (PCN, TOB, statement dates, total charges), 4 condition code
// cells, the condition anchors, 3 line rows (revenue code, service date,
// units, charges) and the Save button.
ControlTable SampleClaimForm();

// The check of a form's control table against the installed structures, as
// a test assertion listing every problem.
void ExpectControlTablePasses(const ControlTable& table, LinkedPrefixTable prefixes, std::string_view headerTable);
// The same for the typed controls' decimals and widths.
void ExpectTypedWidthsAgreeWithFields(const ControlTable& table, LinkedPrefixTable prefixes,
                                      std::string_view headerTable);

}  // namespace claims::framework::testing
