// The import tests' installation: both kinds' claim tables and the counters
// on the main database, the two import folders under the server folder, the
// build's program folder (where the stand-ins are), and a host that records
// what the run shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/import_kind.h"
#include "core/scheduled/scheduled_runs.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/test_support.h"

namespace claims::operations::import::testing {

class RecordingHost : public ImportRunHost {
 public:
  bool Visible() const override { return visible; }
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowProgress(int maximum, int position) override { progress.emplace_back(maximum, position); }
  void ShowLibraryStatus(const common::TClaimImportStatusInfo& status) override {
    libraryStatuses.push_back(status);
    if (onLibraryStatus) onLibraryStatus(status);
  }
  void ProcessPendingMessages() override {
    if (onPending) onPending();
  }

  bool visible = false;
  std::vector<std::string> statuses;
  std::vector<std::pair<int, int>> progress;
  std::vector<common::TClaimImportStatusInfo> libraryStatuses;
  std::function<void(const common::TClaimImportStatusInfo&)> onLibraryStatus;
  std::function<void()> onPending;
};

// One CLM line of the stand-ins' format.
std::string ClaimLine(const std::string& pcn, const std::string& charges = "100.00", const std::string& lob = "MCA");

class ImportTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override;
  void TearDown() override;

  const ClaimImportKind& kind(bool institutional = true) const { return ImportKindOf(institutional); }
  std::string folder(bool institutional = true) const;
  void writeImportFile(const std::string& name, const std::string& text, bool institutional = true);
  // Writes a map and its print file (print lines: PCN in columns 1-10,
  // charges in 11-20; the rest fixed) for the translator stand-in.
  void writeMapAndPrint(const std::string& map, const std::string& print, const std::vector<std::string>& pcns,
                        const std::string& extra = "", bool institutional = true);
  bool exists(const std::string& name, bool institutional = true) const;

  ImportEnvironment environment(bool institutional = true, bool interactive = false);
  // The run on the test's state with the recording host.
  bool run(const std::string& file, bool institutional = true, bool interactive = false);

  // Live claim numbers of the header table, ascending.
  std::vector<long> claims(bool institutional = true) const;
  // Rows of the process table as "claim|imported|errtext"; empty when none.
  std::vector<std::string> processRows(bool institutional = true) const;
  bool processTableExists(bool institutional = true) const;
  // The recorded run: "date|first|last".
  std::string recordedRun(bool institutional = true) const;
  std::string activityLog(bool institutional = true) const;

  std::string programDir;  // the build's program folder
  common::TClaimImportRequest request{};
  RecordingHost host;
  int translatorStall = 30;
};

}  // namespace claims::operations::import::testing
