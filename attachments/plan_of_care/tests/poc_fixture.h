// A fresh data folder per test with the plan of care tables, the form's
// three tables open, a core whose folders point there, and a document
// whose program services record their messages.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attachments/plan_of_care/poc_document.h"
#include "attachments/plan_of_care/tests/poc_test_database.h"
#include "core/core_state.h"

namespace attachments::plan_of_care::testing {

class PocFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-poc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    data = root + "/data/";
    server = root + "/server/";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(server);
    db = std::make_unique<PocTestDatabase>(data, true, moreTables());
    ASSERT_EQ(db->failure(), "");
    db->OpenFormTables();
    core.folders.DataDir = data;
    core.folders.ServerDir = server;
    core.folders.InstallDir = root + "/";
    core.SessionUserID = "TESTER";
  }
  // Tables besides the plan of care's own.
  virtual std::initializer_list<const char*> moreTables() const { return {}; }
  void TearDown() override {
    db.reset();
    std::filesystem::remove_all(root);
  }

  PocDocumentServices services() {
    PocDocumentServices s;
    s.nextNumber = [this] { return nextNumber++; };
    s.reportDatabaseError = [this](std::string_view m) { messages.emplace_back(m); };
    s.showError = [this](std::string_view m) { messages.emplace_back(m); };
    s.sequenceLock.acquire = [] { return true; };
    s.sequenceLock.release = [] {};
    return s;
  }
  PocDocumentTables tables() { return {db->header.get(), db->freqDur.get(), db->narrative.get()}; }
  std::unique_ptr<PlanOfCareDocument> newDocument(PocDocumentServices s) {
    return std::make_unique<PlanOfCareDocument>(core, tables(), std::move(s));
  }
  std::unique_ptr<PlanOfCareDocument> newDocument() { return newDocument(services()); }

  // Puts the form's header handle on the document and locks it, as the
  // entry form holds it.
  void holdHeader(long number) {
    ASSERT_TRUE(db->header->Seek(std::to_string(number)));
    ASSERT_TRUE(db->header->RecordLock());
  }
  std::string headerField(long number, const char* field) {
    const auto v = db->Column("BCPOC", "POC_ALL", number, field);
    return v.empty() ? "<none>" : v.front();
  }

  std::string root, data, server;
  core::Core core;
  std::unique_ptr<PocTestDatabase> db;
  std::vector<std::string> messages;
  int nextNumber = 7;
};

}  // namespace attachments::plan_of_care::testing
