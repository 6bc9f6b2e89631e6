// The code tables of the assignment lists and pickers over the installed
// structure dictionary, the private work folder, both LOB lists, and a
// scripted dialog for each list.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_values.h"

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

class CodeTables : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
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
    MainDatabase::TearDown();
  }
  // A row whose logical fields take "T" or "F" and numeric fields a number.
  void Put(const char* alias, const core::testing::FieldValues& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) {
      const char type = t.FieldType(field);
      if (type == 'L')
        t.ReplaceBoolean(field, value == "T");
      else if (type == 'D')
        t.ReplaceDate(field, std::stod(value));  // a day number
      else if (type == 'N')
        t.ReplaceFloat(field, std::stod(value));
      else
        t.ReplaceString(field, value);
    }
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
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
