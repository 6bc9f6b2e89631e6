// Small forms of the framework tests, built on the real claim tables: a
// header part, a code-cell group, a line group with its anchors, and the
// installed structure dictionary to check them against.
#pragma once

#include <string>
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

// The check that every binding a form must edit has a control, and that
// every control a fill writes is on the form, as a test assertion.
void ExpectEveryBindingHasAControl(const ControlTable& table, LinkedPrefixTable prefixes,
                                   const std::vector<std::string>& bindings);
void ExpectEveryFilledControlIsOnTheForm(const ControlTable& table, const std::vector<std::string>& written);

// stem + first .. stem + last, the numbers padded with zeros to width
// digits: ("C_CONDCD", 1, 12, 2) gives C_CONDCD01 .. C_CONDCD12.
void AddNumbered(std::vector<std::string>& out, const std::string& stem, int first, int last, int width = 1);

}  // namespace claims::framework::testing
