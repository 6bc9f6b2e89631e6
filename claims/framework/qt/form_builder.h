// The widgets of a form, made from its control table: pages in their page
// controls, each control at its grid place, bound edits of the data layer
// (a date, number or logical field gets its typed edit, sized from its
// field), tags, bindings, case, mask and the tab order of the table.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/linked_field.h"
#include "dbaccess/cb_dictionary.h"

class QLineEdit;
class QString;
class QWidget;

namespace claims::framework::qt {

struct BuiltForm {
  std::map<std::string, QWidget*, std::less<>> controls;  // by name, owned by the form widget
  QWidget* control(std::string_view name) const;
};

struct FormBinding {
  LinkedPrefixTable prefixes;
  std::string headerTable;
  const std::vector<dbaccess::TFileNode>* structures = nullptr;  // nullptr: classes as the table gives them
};

// Builds every control of table into form (which gets a grid layout).
BuiltForm BuildFormWidgets(QWidget& form, const ControlTable& table, const FormBinding& binding);

// The width an edit needs to show the whole text in its style and font.
int EditWidthForText(const QLineEdit& edit, const QString& text);

// The name and address boxes of a built form (edits whose name holds
// "Name", "Addr" or "City") made wide enough to show their usual contents
// whole: up to kUsualNameOrAddressLength characters, at most their field's.
inline constexpr int kUsualNameOrAddressLength = 18;
void SizeNameAndAddressBoxes(const BuiltForm& form, const ControlTable& table);

// The file structures of a database's dictionary (its structure file), read
// once per structure file, so that a form's typed edits take their fields'
// widths and decimals; nullptr when the dictionary cannot be read.
const std::vector<dbaccess::TFileNode>* DatabaseStructures(const std::string& databaseName);

}  // namespace claims::framework::qt
