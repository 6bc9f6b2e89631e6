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

// While request 12 is open its backup is stored under -12, so tests look for both numbers.
constexpr long kRequest = 12;

class RequestCycle : public RequestKindTables {
 protected:
  void SetUp() override {
    RequestKindTables::SetUp();
    // The environment is built per kind, and its callbacks use this fixture later, whenever a form
    // is created or shown. The fixture must therefore outlive points.
    points = std::make_unique<EntryPoints>([this](bool inst) {
      fw::ClaimCycleEnvironment env = environment(inst);
      env.createForm = [this, inst]() -> std::unique_ptr<fw::ClaimHostForm> {
        ++made;
        auto f = std::make_unique<HeadlessRequestForm>(document::RequestKindOf(inst), *c, ui);
        f->headerTable = [this, inst](const fw::ClaimSession&) { return &header(inst); };
        f->whileShown = [this](RequestForm& form) {
          ++shown;
          if (script) script(static_cast<HeadlessRequestForm&>(form));
        };
        f->failStep = [this](NewRowStep s) { return failing && *failing == s; };
        // The cycle owns the form; this pointer is just a view of the last one made and is valid
        // only while that form is kept.
        form = f.get();
        return f;
      };
      return env;
    });
  }
  void TearDown() override {
    // The entry points go first, because a kept form refers to the settings and the tables that
    // the base class takes down.
    points.reset();
    RequestKindTables::TearDown();
  }

  void addRequest(long n, const char* status, const char* name = "DOE") {
    RequestTables::addRequest(kind(), n, status, name);
  }
  std::vector<std::string> headerRows(long n, const char* field = "E_PTLNAME") {
    return rows(kind().HeaderTable, "E_REQNUM", n, field);
  }
  std::vector<std::string> lineRows(long n) { return rows(kind().LinesTable, "EL_REQNUM", n, "EL_LINE"); }
  // Probes the lock through a second CodeBase connection: a nonzero d4lock means somebody else
  // holds the record. Closing drops a lock the probe itself obtained, and the error code is reset
  // so that a refused lock does not spoil later calls on that connection.
  bool headerLockedElsewhere(long recNo) {
    const DATA4 d = d4open(other, (data + kind().HeaderTable).c_str());
    const bool held = d4lock(d, recNo) != 0;
    d4close(d);
    code4errorCode(other, 0);
    return held;
  }
  // Matches the beginning only, since messages can end in details that vary.
  bool said(const std::string& start) const {
    for (const auto& t : ui.texts())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  bool show(long n, bool readOnly = false, bool purge = false, bool saveAndClose = false) {
    return points->ShowEligibilityRequest(inst(), n, readOnly, purge, saveAndClose);
  }
  std::string advice() const { return core::ComposeSupportPersistText(c->settings); }

  std::unique_ptr<EntryPoints> points;
  HeadlessRequestForm* form = nullptr;
  std::function<void(HeadlessRequestForm&)> script;
  // When set, the named step of making a new request is made to fail; empty lets the steps run
  // normally.
  std::optional<NewRowStep> failing;
  int made = 0, shown = 0;
};

}  // namespace eligibility::entry::testing_support
