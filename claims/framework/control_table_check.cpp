/*
 * Checks a form's control table against the database structures and the form's own requirements,
 * collecting problems in a list instead of stopping at the first. Most checks follow one path: a
 * control's binding text is resolved through the form's prefixes to a table and field, and that
 * pair is looked up in the structures without regard to case. The width check also derives the
 * control class from the stored field type before it compares sizes. The control table is only
 * read.
 */
#include "claims/framework/control_table_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace claims::framework {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes no end for b and would read past a
  // shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool IsGroupAnchorName(std::string_view field) {
  // A bare two-letter ending has no stem before it and does not count.
  if (field.size() < 3) return false;
  const std::string_view end = field.substr(field.size() - 2);
  return sameName(end, "SZ") || sameName(end, "SN") || sameName(end, "NS");
}

const dbaccess::TFieldNode* FindStructureField(const std::vector<dbaccess::TFileNode>& structures,
                                               std::string_view table, std::string_view field) {
  for (const auto& file : structures) {
    if (!sameName(file.Name, table)) continue;
    for (const auto& f : file.Fields)
      if (sameName(f.Name, field)) return &f;
    // The first structure of that name decides; a later one with the same name is not searched.
    return nullptr;
  }
  return nullptr;
}

std::vector<ControlTableProblem> CheckControlTable(const ControlTable& table, LinkedPrefixTable prefixes,
                                                   std::string_view headerTable,
                                                   const std::vector<dbaccess::TFileNode>& structures) {
  std::vector<ControlTableProblem> problems;
  auto report = [&](const ControlSpec& c, std::string text) { problems.push_back({c.name, std::move(text)}); };

  std::set<std::string> seen;
  for (const ControlSpec& c : table.controls()) {
    std::string key = c.name;
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A nameless control never enters the set, so several of them are each reported as nameless
    // and not as duplicates.
    if (c.name.empty())
      report(c, "control without a name");
    else if (!seen.insert(key).second)
      report(c, "name used twice");
  }

  // Rows: in the form's tab sequence no other control sits between the
  // controls of one row.
  std::vector<const ControlSpec*> tabbed;
  // Controls that take no focus by Tab are left out, so a label inside a row cannot break its
  // sequence.
  for (const ControlSpec& c : table.controls())
    if (c.tabOrder >= 0) tabbed.push_back(&c);
  // Being stable, the sort keeps table order among equal tab orders, so the duplicate report falls
  // on the control that comes later in the table.
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
  std::map<std::pair<std::string, int>, std::pair<std::size_t, std::size_t>> spans;  // first, last position
  std::map<std::pair<std::string, int>, std::size_t> counts;
  for (std::size_t i = 0; i < tabbed.size(); ++i) {
    const ControlSpec& c = *tabbed[i];
    if (i > 0 && tabbed[i - 1]->tabOrder == c.tabOrder) report(c, "tab order used twice");
    if (c.rowNumber <= 0) continue;
    const auto key = std::make_pair(c.rowGroup, c.rowNumber);
    auto [it, fresh] = spans.try_emplace(key, i, i);
    if (!fresh) it->second.second = i;
    ++counts[key];
  }
  // A row is unbroken when its span equals its count. Controls at positions 4, 5 and 7 span 4
  // places but count 3, so the row is reported, on its first control.
  for (const auto& [key, span] : spans)
    if (span.second - span.first + 1 != counts[key])
      report(*tabbed[span.first],
             "row " + std::to_string(key.second) + " of " + key.first + " is not consecutive in tab order");

  for (const ControlSpec& c : table.controls()) {
    if (c.cls == ControlClass::Anchor && !c.fieldName.empty()) report(c, "group anchor bound to the master panel");
    // A memo that has a FieldName but no LinkedField is exempt from the header lookup.
    if (!c.fieldName.empty() && !(c.cls == ControlClass::Memo && c.linkedField.empty()) &&
        !FindStructureField(structures, headerTable, c.fieldName))
      report(c, "FieldName " + c.fieldName + " is no field of " + std::string(headerTable));
    const std::string text = BindingText(c);
    if (text.empty()) continue;
    LinkedBinding b;
    try {
      // The two failures are told apart: false means that no prefix matched, the exception that
      // the row was not a number. Either one ends the checks of this control, as there is no field
      // to look up.
      if (!TryResolveLinkedField(prefixes, text, nullptr, b)) {
        report(c, "LinkedField " + text + " has no prefix of this form");
        continue;
      }
    } catch (const std::invalid_argument&) {
      report(c, "LinkedField " + text + " has a row that is no number");
      continue;
    }
    // For an anchor the test is reversed: finding a stored field is the problem, and a missing one
    // is accepted if the name has an anchor ending.
    if (FindStructureField(structures, b.table, b.fieldName)) {
      if (c.cls == ControlClass::Anchor) report(c, "group anchor bound to a stored field " + b.fieldName);
      continue;
    }
    if (c.cls == ControlClass::Anchor && IsGroupAnchorName(b.fieldName)) continue;
    report(c, "LinkedField " + text + " names no field of " + b.table);
  }
  return problems;
}

std::vector<ControlTableProblem> CheckTypedWidths(const ControlTable& table, LinkedPrefixTable prefixes,
                                                  std::string_view headerTable,
                                                  const std::vector<dbaccess::TFileNode>& structures) {
  std::vector<ControlTableProblem> problems;
  for (const ControlSpec& c : table.controls()) {
    const dbaccess::TFieldNode* field = BoundFieldOf(c, prefixes, headerTable, structures);
    if (!field) continue;
    // The length test is for memos over character fields: 80 characters over a field of 60 is
    // reported, 60 or fewer passes. Over an M field there is no width to compare, so the control
    // is passed by.
    if (TypedClassOf(c, field) == ControlClass::Memo || (c.cls == ControlClass::Memo && field->FieldType == 'C')) {
      if (field->FieldType == 'C' && c.length > field->Len)
        problems.push_back({c.name, "memo takes " + std::to_string(c.length) + " characters; " + field->Name +
                                        " holds " + std::to_string(field->Len)});
      continue;
    }
    // A stated reason for showing less exempts the control from both the decimals and the width
    // test.
    if (TypedClassOf(c, field) != ControlClass::NumEdit || !c.shownNarrowerBecause.empty()) continue;
    const std::string shape = field->Name + " is N " + std::to_string(field->Len) + "," + std::to_string(field->Dec);
    // Decimals have no "as the field" value, unlike length 0 below: a control left at 0 over an N
    // 10,2 field is reported for its decimals but not for its width.
    if (c.decimals != field->Dec)
      problems.push_back({c.name, "shows " + std::to_string(c.decimals) + " decimals; " + shape});
    if (c.length != 0 && c.length != field->Len)
      problems.push_back({c.name, "is " + std::to_string(c.length) + " wide; " + shape});
  }
  return problems;
}

namespace {

std::string UpperCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The bindings the table's controls edit, as BindingsWithoutControl
// names them.
std::set<std::string> BoundKeys(const ControlTable& table, LinkedPrefixTable prefixes) {
  std::set<std::string> keys;
  for (const ControlSpec& c : table.controls()) {
    if (!IsDataClass(c.cls) || c.cls == ControlClass::Anchor) continue;
    if (!c.fieldName.empty()) keys.insert(UpperCase(c.fieldName));
    const std::string text = BindingText(c);
    if (text.empty()) continue;
    LinkedBinding b;
    try {
      // A binding that does not resolve adds no key, so a required field reachable only through it
      // comes out as missing.
      if (!TryResolveLinkedField(prefixes, text, nullptr, b)) continue;
    } catch (const std::invalid_argument&) {
      continue;
    }
    keys.insert(UpperCase(b.fieldName));
    // Both forms are kept: CD_CODE with type code C gives CD_CODE and CD_CODE,C, so a requirement
    // may name the field alone or one type of it.
    if (!b.typeCode().empty()) keys.insert(UpperCase(b.fieldName + "," + b.typeCode()));
  }
  return keys;
}

}  // namespace

std::vector<std::string> BindingsWithoutControl(const ControlTable& table, LinkedPrefixTable prefixes,
                                                const std::vector<std::string>& required) {
  // Case is folded on both sides for the comparison, while the result keeps the spelling and order
  // of the required list.
  const std::set<std::string> keys = BoundKeys(table, prefixes);
  std::vector<std::string> missing;
  for (const std::string& r : required)
    if (!keys.contains(UpperCase(r))) missing.push_back(r);
  return missing;
}

std::vector<std::string> ControlsNotInTable(const ControlTable& table, const std::vector<std::string>& names) {
  std::vector<std::string> missing;
  for (const std::string& n : names)
    if (!table.find(n)) missing.push_back(n);
  return missing;
}

const dbaccess::TFieldNode* BoundFieldOf(const ControlSpec& control, LinkedPrefixTable prefixes,
                                         std::string_view headerTable,
                                         const std::vector<dbaccess::TFileNode>& structures) {
  // Anchors are rule targets without a stored value, so they have no field to return.
  if (control.cls == ControlClass::Anchor) return nullptr;
  const std::string text = BindingText(control);
  // A linked binding takes precedence over fieldName, and one that fails to resolve gives null
  // without falling back to it. The pointer returned leads into structures, which must outlive its
  // use.
  if (!text.empty()) {
    LinkedBinding b;
    try {
      if (!TryResolveLinkedField(prefixes, text, nullptr, b)) return nullptr;
    } catch (const std::invalid_argument&) {
      return nullptr;
    }
    return FindStructureField(structures, b.table, b.fieldName);
  }
  if (!control.fieldName.empty()) return FindStructureField(structures, headerTable, control.fieldName);
  return nullptr;
}

ControlClass TypedClassOf(const ControlSpec& control, const dbaccess::TFieldNode* field) {
  // Without a field, or for a control that edits no stored value, the declared class stands.
  if (!field || !IsDataClass(control.cls) || control.cls == ControlClass::Anchor) return control.cls;
  // The stored type overrides the declared class: an Edit or ComboBox over an N field counts as
  // NumEdit, while over a C field each keeps its own class.
  switch (field->FieldType) {
    case 'D':
      return ControlClass::DateEdit;
    case 'N':
    case 'F':
      return ControlClass::NumEdit;
    case 'L':
      return ControlClass::CheckBox;
    case 'M':
      return ControlClass::Memo;
    default:
      return control.cls;
  }
}

}  // namespace claims::framework
