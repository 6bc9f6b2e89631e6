// The professional claim form headless over real tables, shown and
// activated as for the user, with its recurring groups at hand, writers of
// recurring fixture rows and a reader of what the tables hold.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "claims/professional/form/tests/form_fixture.h"
#include "claims/professional/recurring/register_recurring.h"

namespace claims::professional::recurring::testing_support {

using namespace form::testing_support;

inline FieldValues Rn(const char* type, long seqb, long seqc, FieldValues values = {}) {
  FieldValues v = {{"RE_CLAIM", S(kClaim)}, {"RE_TYPE", type}, {"RE_SEQB", S(seqb)}, {"RE_SEQC", S(seqc)}};
  v.insert(v.end(), values.begin(), values.end());
  return v;
}
inline FieldValues Id(const char* type, long seqb, long seqc, const char* id, const char* qualifier = "") {
  return {{"ID_CLAIM", S(kClaim)}, {"ID_TYPE", type}, {"ID_SEQB", S(seqb)},
          {"ID_SEQC", S(seqc)},    {"ID_ID", id},     {"ID_IDTP", qualifier}};
}
inline FieldValues Nm(const char* type, long seqb, const char* last) {
  return {{"NM_CLAIM", S(kClaim)}, {"NM_TYPE", type}, {"NM_SEQB", S(seqb)}, {"NM_LNAME", last}};
}

// A stored row as another handle reads it (trimmed fields).
using StoredRow = std::map<std::string, std::string>;

class RecurringTest : public FormTest {
 protected:
  // A claim of a defined LOB, so that leaving the LOB edit raises nothing.
  bool open(const Rows& rows, bool readOnly = false, FieldValues header = {}) {
    writeLobs({{"MCB", 12}});
    header.insert(header.begin(), {{"STATUS", "ERR"}, {"C_LOB", "MCB"}});
    if (!openExisting(header, rows, readOnly)) return false;
    form->FormShow();
    form->FormActivate();
    groups = RegisteredRecurringGroups(form->context());
    return groups != nullptr;
  }
  RowGroupPort& group(const char* name) { return *groups->Find(name); }
  ProviderRoleGroups& roles() { return groups->roles(); }
  void click(const std::string& button) { form->ControlEvent(button, framework::ControlEvent::Click); }
  // Enter, text, and leave to another control.
  void typeAndLeave(const std::string& control, const std::string& text, const std::string& next) {
    view->setFocus(control);
    view->setValue(control, text);
    view->setFocus(next);
  }

  // The live rows of a table for the claim, in record order.
  std::vector<StoredRow> live(const char* alias, const char* typeField = nullptr, const char* type = nullptr) {
    for (dbaccess::TCBTable* t : form->document().tables.All())
      if (t->IsOpen()) t->Flush();
    std::vector<StoredRow> out;
    const DATA4 d = d4open(other, (data + alias).c_str());
    const long n = d4recCount(d);
    for (long r = 1; r <= n; ++r) {
      d4go(d, r);
      if (d4deleted(d)) continue;
      StoredRow row;
      for (short f = 1; f <= d4numFields(d); ++f) {
        const FIELD4 fd = d4fieldJ(d, f);
        std::string v = f4str(fd);
        v.erase(v.find_last_not_of(' ') + 1);
        v.erase(0, v.find_first_not_of(' '));
        row[f4name(fd)] = v;
      }
      row["#"] = std::to_string(r);
      if (typeField && row[typeField] != type) continue;
      out.push_back(row);
    }
    d4close(d);
    return out;
  }

  RecurringGroups* groups = nullptr;
};

}  // namespace claims::professional::recurring::testing_support
