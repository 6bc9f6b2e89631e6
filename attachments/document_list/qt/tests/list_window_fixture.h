// A list window's test over real tables of a fresh main database: the
// program's folders on it and the user holding the rights both lists
// decide by, both put back afterwards.
#pragma once

#include <array>
#include <string>

#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/test_app.h"

namespace attachments::document_list::qt::testing {

class ListWindowFixture : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    savedFolders = core::core().folders;
    savedRights = core::core().SessionRights;
    core::core().folders = c->folders;
    for (int r : {core::kRightEnterInstitutionalClaims, core::kRightModifyInstitutionalClaims,
                  core::kRightDeleteInstitutionalClaims})
      core::core().SessionRights[static_cast<std::size_t>(r)] = true;
  }
  void TearDown() override {
    core::core().folders = savedFolders;
    core::core().SessionRights = savedRights;
    MainDatabase::TearDown();
  }
  // A "yyyymmdd" date as a TDateTime; blank is 0.
  static double Date(const std::string& d) {
    return d.empty() ? 0
                     : platform::delphi::EncodeDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)),
                                                    std::stoi(d.substr(6, 2)));
  }

  core::Folders savedFolders;
  std::array<bool, 29> savedRights{};
};

}  // namespace attachments::document_list::qt::testing
