// The request form headless over the real tables of both kinds, opened
// through the entry points with a script as the user.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/recordsets/record_set_helpers.h"
#include "eligibility/entry/entry_points.h"
#include "eligibility/entry/headless_request_form.h"
#include "eligibility/entry/tests/request_tables.h"

namespace eligibility::entry::testing_support {

namespace fw = claims::framework;
namespace rs = core::recordsets;

constexpr long kRequest = 12;

struct Kind {
  const char* name;
  bool institutional;
};
inline void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class RequestCycle : public RequestTables, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    RequestTables::SetUp();
    c->SessionUserID = "CLERK1";
    c->settings.CheckRecordLockAttempts = 1;
    for (const bool inst : {true, false}) {
      dbaccess::TCBTable& h = headers[inst ? 0 : 1];
      h.DataBaseName = core::kMainDataBaseName;
      h.SetFileAlias(document::RequestKindOf(inst).HeaderTable);
      h.Open();
      h.SetTag("E_REQNUM");
    }
    points = std::make_unique<EntryPoints>([this](bool inst) {
      fw::ClaimCycleEnvironment env;
      env.core = [this]() -> core::Core& { return *c; };
      env.interaction = [this]() -> platform::UserInteraction& { return ui; };
      env.recordSets = [this] { return rs::RecordSetContext{engine.Handle(), data, "CLERK1", c.get()}; };
      env.sharedHeader = [this, inst] {
        dbaccess::TCBTable& h = header(inst);
        return fw::ClaimHeaderHandle{h.EngineHandle(), h.DataHandle()};
      };
      env.listHeader = [] { return fw::ClaimHeaderHandle{}; };
      env.createForm = [this, inst]() -> std::unique_ptr<fw::ClaimHostForm> {
        ++made;
        auto f = std::make_unique<HeadlessRequestForm>(document::RequestKindOf(inst), *c, ui);
        f->headerTable = [this, inst](const fw::ClaimSession&) { return &header(inst); };
        f->whileShown = [this](RequestForm& form) {
          ++shown;
          if (script) script(static_cast<HeadlessRequestForm&>(form));
        };
        f->failStep = [this](NewRowStep s) { return failing && *failing == s; };
        form = f.get();
        return f;
      };
      return env;
    });
  }
  void TearDown() override {
    points.reset();
    for (auto& h : headers)
      if (h.IsOpen()) h.Close();
    RequestTables::TearDown();
  }

  bool inst() const { return GetParam().institutional; }
  const document::RequestKind& kind() const { return document::RequestKindOf(inst()); }
  dbaccess::TCBTable& header(bool institutional) { return headers[institutional ? 0 : 1]; }

  void addRequest(long n, const char* status, const char* name = "DOE") {
    RequestTables::addRequest(kind(), n, status, name);
  }
  std::vector<std::string> headerRows(long n, const char* field = "E_PTLNAME") {
    return rows(kind().HeaderTable, "E_REQNUM", n, field);
  }
  std::vector<std::string> lineRows(long n) { return rows(kind().LinesTable, "EL_REQNUM", n, "EL_LINE"); }
  bool headerLockedElsewhere(long recNo) {
    const DATA4 d = d4open(other, (data + kind().HeaderTable).c_str());
    const bool held = d4lock(d, recNo) != 0;
    d4close(d);
    code4errorCode(other, 0);
    return held;
  }
  bool said(const std::string& start) const {
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  bool show(long n, bool readOnly = false, bool purge = false, bool saveAndClose = false) {
    return points->ShowEligibilityRequest(inst(), n, readOnly, purge, saveAndClose);
  }
  std::string advice() const { return core::ComposeSupportPersistText(c->settings); }

  dbaccess::TCBTable headers[2];
  std::unique_ptr<EntryPoints> points;
  HeadlessRequestForm* form = nullptr;
  std::function<void(HeadlessRequestForm&)> script;
  std::optional<NewRowStep> failing;
  int made = 0, shown = 0;
};

}  // namespace eligibility::entry::testing_support
