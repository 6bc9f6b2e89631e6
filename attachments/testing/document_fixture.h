// A fresh data folder per test with a document's tables, the form's tables
// open, a core whose folders point there, and program services that record
// their messages. Database is the document's test database, Services its
// program services.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace attachments::testing {

template <class Database, class Services>
class DocumentFixture : public ::testing::Test {
 protected:
  // The folder's name begins /tmp/kestr-<folder>-; the header table and
  // its tag that read a header field back.
  DocumentFixture(const char* folder, const char* headerAlias, const char* headerTag)
      : folder_(folder), headerAlias_(headerAlias), headerTag_(headerTag) {}

  void SetUp() override {
    std::string pattern = "/tmp/kestr-" + folder_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    data = root + "/data/";
    server = root + "/server/";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(server);
    db = std::make_unique<Database>(data, true, moreTables());
    ASSERT_EQ(db->failure(), "");
    db->OpenFormTables();
    core.folders.DataDir = data;
    core.folders.ServerDir = server;
    core.folders.InstallDir = root + "/";
    core.SessionUserID = "TESTER";
  }
  // Tables besides the document's own.
  virtual std::initializer_list<const char*> moreTables() const { return {}; }
  void TearDown() override {
    db.reset();
    std::filesystem::remove_all(root);
  }

  Services services() {
    Services s;
    s.nextNumber = [this] { return nextNumber++; };
    s.reportDatabaseError = [this](std::string_view m) { messages.emplace_back(m); };
    s.showError = [this](std::string_view m) { messages.emplace_back(m); };
    s.sequenceLock.acquire = [] { return true; };
    s.sequenceLock.release = [] {};
    return s;
  }

  // Puts the form's header handle on the document and locks it, as the
  // entry form holds it.
  void holdHeader(long number) {
    ASSERT_TRUE(db->header->Seek(std::to_string(number)));
    ASSERT_TRUE(db->header->RecordLock());
  }
  std::string headerField(long number, const char* field) {
    const auto v = db->Column(headerAlias_, headerTag_, number, field);
    return v.empty() ? "<none>" : v.front();
  }

  std::string root, data, server;
  core::Core core;
  std::unique_ptr<Database> db;
  std::vector<std::string> messages;
  int nextNumber = 7;

 private:
  std::string folder_;
  const char* headerAlias_;
  const char* headerTag_;
};

}  // namespace attachments::testing
