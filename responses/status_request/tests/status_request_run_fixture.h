// The request run's tests of either claim kind: a window that records what
// the run shows, claims 1 to 4 of the kind (2 with a trace number of its
// own, 4 still in the claim list) all queued, the run over the real library
// and translator stand-ins, and the claims, history rows and files read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/global_lists.h"
#include "platform/delphi/clock.h"
#include "responses/status_request/status_request_run.h"
#include "responses/status_request/tests/status_request_fixture.h"

namespace responses::status_request::testing {

class RecordingWindow : public ClaimStatusRunWindow {
 public:
  void ShowProgress(std::string_view text) override {
    progress.emplace_back(text);
    if (onProgress) onProgress(text);
  }
  void UpdateRequestProgress(const TClaimStatusPrepareStatus& status) override {
    ++updates;
    if (onUpdate) onUpdate(status);
  }
  void ProcessMessages() override {}
  void ResetProgressBar() override { barReset = true; }
  void DisableCancel() override { cancelDisabled = true; }
  void EnablePrepare() override { prepareEnabled = true; }

  std::vector<std::string> progress;
  int updates = 0;
  bool barReset = false, cancelDisabled = false, prepareEnabled = false;
  std::function<void(const TClaimStatusPrepareStatus&)> onUpdate;
  std::function<void(std::string_view)> onProgress;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class KindRunFixture : public StatusRequestFixture {
 protected:
  void SetUp() override {
    StatusRequestFixture::SetUp();
    CreateTables({"Institutional Claim Status History", "Professional Claim Status History"});
    clock = std::make_unique<platform::delphi::ScopedFixedClock>(platform::delphi::EncodeDate(2025, 1, 4) + 0.5);
  }
  void TearDown() override {
    core::recordsets::testing::FailAfter(-1);
    clock.reset();
    StatusRequestFixture::TearDown();
  }

  static const char* ClaimTable(const StatusRequestFamily& family) {
    return family.institutional ? "BCCLAIM" : "BSCLAIM";
  }

  // A fresh start for family: settings, files, tables and the queue.
  void FourClaims(const StatusRequestFamily& f) {
    Empty(ClaimTable(f));
    Empty(f.responseTable);
    std::filesystem::remove(server + RequestFile());
    std::filesystem::remove(server + f.savedRequestFile);
    c->settings = core::Settings();
    c->settings.*f.translatorCommand = std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276";
    window = {};
    messages = {};
    AddFourClaims(f);
  }
  // Claims 1 to 3 transmitted (2 with a trace number of its own), 4 still
  // in the claim list; all queued.
  void AddFourClaims(const StatusRequestFamily& f) {
    AddClaim(f, 1);
    AddClaim(f, 2, {{"C_TRACENO", "OLDTRACE2"}});
    AddClaim(f, 3);
    AddClaim(f, 4, {{"LOCATION", "CL"}});
    Queue(f, {1, 2, 3, 4});
  }

  std::string RequestFile() const { return request.RequestFileName.Get(); }

  bool RunIt(const StatusRequestFamily& f, std::string programFolder = KESTR_PROGRAM_FOLDER) {
    run = std::make_unique<ClaimStatusRequestRun>(*c, f, messages, window, std::move(programFolder));
    return run->Run(request);
  }

  // Each claim's C_STREQIND/C_STREQDT/C_TRACENO in record order.
  std::vector<std::string> ClaimMarks(const StatusRequestFamily& f) {
    core::FreeSharedTables();
    std::vector<std::string> marks;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(ClaimTable(f));
    t.Open();
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      marks.push_back(common::Trim(t.FieldAsString("C_STREQIND")) + "/" + common::Trim(t.FieldAsString("C_STREQDT")) +
                      "/" + common::Trim(t.FieldAsString("C_TRACENO")));
    t.Close();
    return marks;
  }

  // The history rows in BY_ORDER: claim, type, date, and the fields named.
  std::vector<std::string> HistoryRows(const StatusRequestFamily& f, const std::vector<std::string>& more = {}) {
    std::vector<std::string> rows;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(f.responseTable);
    t.Open();
    t.SetTag("BY_ORDER");
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      std::string row = common::Trim(t.FieldAsString("CR_CLAIM")) + " " + common::Trim(t.FieldAsString("CR_TYPE")) +
                        " " + common::Trim(t.FieldAsString("CR_POSTDT"));
      for (const std::string& field : more) row += " " + common::Trim(t.FieldAsString(field));
      rows.push_back(row);
    }
    t.Close();
    return rows;
  }

  std::string LastMessage() const { return messages.messages.empty() ? "" : messages.messages.back().text; }

  std::unique_ptr<platform::delphi::ScopedFixedClock> clock;
  RecordingWindow window;
  std::unique_ptr<ClaimStatusRequestRun> run;
};

}  // namespace responses::status_request::testing
