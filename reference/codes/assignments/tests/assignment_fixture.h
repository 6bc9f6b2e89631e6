// The code tables of the assignment lists and pickers over the installed
// structure dictionary (rows added by field text), the private work folder,
// both LOB lists, and a scripted dialog for each list.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "dbaccess/cb_values.h"
#include "reference/tests/reference_fixture.h"

namespace reference::codes::assignments::testing {

// Answers each Execute with the next step; false (Cancel) when none is left.
template <class Request>
struct Script {
  bool Run(Request& request) {
    shown.push_back(request);
    if (steps.empty()) return false;
    auto step = steps.front();
    steps.pop_front();
    return step(request);
  }
  std::deque<std::function<bool(Request&)>> steps;
  std::vector<Request> shown;
};

class CodeTables : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    ReferenceDatabase::SetUp();
    privateDir = install + "private/";
    std::filesystem::create_directories(privateDir);
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(privateDir);
    CreateTables({"Place of Service Codes", "Place of Service Assignments", "HCPCS Modifiers",
                  "HCPCS Modifier Assignments", "Condition/Occurrence/Span/Value Codes",
                  "Code Assignments by Type of Bill", "Revenue Code Assignments", "Types of Bill", "Revenue Codes"});
    WriteLobFile("bclob.ctl", {"MC", "MCD", "BC"});
    WriteLobFile("bslob.ctl", {"MC", "MCR", "CO"});
    core::core().settings.CheckRecordLockAttempts = 1;
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    c->SessionUserID = "ADDER";
  }
  void TearDown() override {
    privateDb.SetCBEngine(nullptr);
    ReferenceDatabase::TearDown();
  }
  // The dyna files of the private folder.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(privateDir)) names.push_back(e.path().filename().string());
    return names;
  }
  // Every row of a table in a tag's order, as the trimmed values of fields.
  std::vector<std::string> Rows(const char* alias, const char* tag, std::vector<std::string> fields) {
    std::vector<std::string> out;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag(tag);
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      std::string row;
      for (std::size_t i = 0; i < fields.size(); ++i)
        row += (i == 0 ? "" : "|") + dbaccess::TrimBlanks(t.FieldAsString(fields[i]));
      out.push_back(row);
    }
    t.Close();
    return out;
  }

  std::string privateDir;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
};

}  // namespace reference::codes::assignments::testing
