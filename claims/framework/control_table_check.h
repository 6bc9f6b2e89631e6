// The check every form's control table passes: names unique, each row's
// controls consecutive in tab order, every binding naming a field of its
// table in the structure dictionary (group anchors excepted, which no table
// holds and which are never master-bound).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "dbaccess/cb_dictionary.h"

namespace claims::framework {

struct ControlTableProblem {
  std::string control;
  std::string text;
};

// headerTable is the table of the master panel's FieldName bindings.
std::vector<ControlTableProblem> CheckControlTable(const ControlTable& table, LinkedPrefixTable prefixes,
                                                   std::string_view headerTable,
                                                   const std::vector<dbaccess::TFileNode>& structures);

// Typed controls against their fields. Every control built as a number edit
// shows its field's decimals and takes its field's width (a length of 0 is
// the field's), so a value the program puts into it is stored whole; one
// that shows fewer says why in shownNarrowerBecause, and its fills must
// then store the value itself. A memo on a character field takes no more
// than the field holds (a memo field takes the size the table gives).
std::vector<ControlTableProblem> CheckTypedWidths(const ControlTable& table, LinkedPrefixTable prefixes,
                                                     std::string_view headerTable,
                                                     const std::vector<dbaccess::TFileNode>& structures);

// A group anchor: an Anchor control bound to a name ending in SZ (first
// row), SN (first empty row) or NS (name group).
bool IsGroupAnchorName(std::string_view field);

// The bindings a form must edit that no control of the table edits. A
// binding is a field ("C_FEDTAXID", "LA_SHIPDDT") or, for the typed groups,
// a field and its type code ("NM_MI,OPRL", "CD_CODE,C"); a control counts
// for it through its FieldName or its LinkedField, whatever its row. The
// answer keeps the order of required.
std::vector<std::string> BindingsWithoutControl(const ControlTable& table, LinkedPrefixTable prefixes,
                                                const std::vector<std::string>& required);

// The names of controls that code writes into and the table lacks, in the
// order given.
std::vector<std::string> ControlsNotInTable(const ControlTable& table, const std::vector<std::string>& names);

// The field's declared shape, or nullptr when the table or field is not in
// the structures.
const dbaccess::TFieldNode* FindStructureField(const std::vector<dbaccess::TFileNode>& structures,
                                               std::string_view table, std::string_view field);

// The stored field a control edits (through its LinkedField, its memo
// fallback, or its FieldName on headerTable); nullptr for none, anchors and
// unknown fields.
const dbaccess::TFieldNode* BoundFieldOf(const ControlSpec& control, LinkedPrefixTable prefixes,
                                         std::string_view headerTable,
                                         const std::vector<dbaccess::TFileNode>& structures);

// The class a control is built as: a date, number or logical field gets its
// typed edit, a memo field a memo, whatever the table says; other fields
// keep the table's class.
ControlClass TypedClassOf(const ControlSpec& control, const dbaccess::TFieldNode* field);

}  // namespace claims::framework
