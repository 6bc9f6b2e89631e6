// The professional claim form headless with a trigger file of its own: a
// BSPRCCTL.CTL written and loaded as the shell loads it at start, and the
// form's attachment units at hand.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "claims/professional/attachments/register_attachments.h"
#include "claims/professional/form/tests/form_fixture.h"
#include "core/control_lists.h"

namespace claims::professional::attachments::testing_support {

using namespace claims::professional::form::testing_support;

// One line of the trigger file: key columns 1-18, the flags in 20 and 22,
// the modifier in 24-25 and the exclusion mark in 26.
inline std::string TriggerLine(const std::string& lob, const std::string& hcpcs, const std::string& kind, char level,
                               const std::string& flag1 = "", const std::string& flag2 = "",
                               const std::string& modifier = "", bool exclude = false) {
  std::string key = lob;
  key.resize(3, ' ');
  std::string code = hcpcs;
  code.resize(5, ' ');
  std::string line = key + " " + code + " " + kind + " " + level + "    ";
  line += (flag1.empty() ? " " : flag1) + " " + (flag2.empty() ? " " : flag2) + " ";
  std::string mod = modifier;
  mod.resize(2, ' ');
  line += mod + (exclude ? "-" : " ");
  return line;
}

class AttachmentFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    writeLobs({{"MB", 50}});
  }
  void TearDown() override {
    core::AttachmentTriggers().clear();
    FormTest::TearDown();
  }
  void writeTriggers(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    std::ofstream(data + "BSPRCCTL.CTL", std::ios::binary) << text;
    ASSERT_TRUE(core::LoadAttachmentTriggerFile(data + "BSPRCCTL.CTL", core::AttachmentTriggers()));
  }
  ProfessionalAttachments& units() { return *RegisteredAttachments(form->context()); }
  document::LineRecord& line(int i) { return form->document().copy.lines[static_cast<std::size_t>(i)]; }
  std::string flag(int i, int kind) { return line(i).pageFlags[static_cast<std::size_t>(FlagSlot(kind))]; }
  // A stored line with its companion rows.
  static Rows StoredLine(long n, FieldValues values, FieldValues attach = {}, FieldValues cmn = {}) {
    values.insert(values.begin(), {{"CLAIM", S(kClaim)}, {"LINE", S(n)}});
    attach.insert(attach.begin(), {{"CLAIM", S(kClaim)}, {"LINE", S(n)}});
    Rows rows = {{"BSLINES", values}, {"BSLINESA", Keyed(n)}, {"BSATTACH", attach}};
    // A certificate row only where the line has one (the loader makes the frame for it).
    if (!cmn.empty()) {
      cmn.insert(cmn.begin(), {{"CLAIM", S(kClaim)}, {"LINE", S(n)}});
      rows.push_back({"BSATTCHD", cmn});
    }
    return rows;
  }
  static Rows Join(std::initializer_list<Rows> parts) {
    Rows all;
    for (const Rows& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
  bool openLines(const Rows& rows, bool readOnly = false) {
    return openExisting({{"STATUS", "ERR"}, {"C_LOB", "MB"}, {"C_DIAG1", "R05"}}, rows, readOnly);
  }
  // The row number of the alias's row of line n (its place among the rows added).
  long rowOf(const Rows& rows, const char* alias, long n) {
    long seen = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (std::string(rows[i].first) != alias) continue;
      ++seen;
      if (seen == n) return recNos[i];
    }
    return 0;
  }
  void select(int i) { form->paging().SelectServiceLine(i); }
};

}  // namespace claims::professional::attachments::testing_support
