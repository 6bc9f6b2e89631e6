// The data controls of a claim form by their row group (bits 0-9 of the
// Tag), in the order of the form's control table.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"

namespace claims::header {

// The payer (1-3) of a payer area row group: 21, 24, 27 payer 1; 22, 25, 28
// payer 2; any other payer 3.
int PayerOfRowGroup(int group);

class ControlGroups {
 public:
  explicit ControlGroups(const framework::ControlTable& controls);
  // The row group of a control; 0 for one the table does not have.
  int groupOf(std::string_view control) const;
  const std::vector<std::string>& controls(int group) const;

 private:
  const framework::ControlTable& table_;
  std::map<int, std::vector<std::string>> groups_;
};

}  // namespace claims::header
