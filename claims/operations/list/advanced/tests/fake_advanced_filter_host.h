// A claim list as the advanced filter command sees it: its criteria and
// switches as the test sets them, and a record of what the command asked.
#pragma once

#include <string>
#include <vector>

#include "claims/operations/list/advanced_filter_host.h"

namespace claims::operations::list::advanced {

struct FakeHost : AdvancedFilterHost {
  bool professional = false;
  bool archive = false;
  bool busy = false;
  TDateTime limit = 0;
  ClaimListAdvancedCriteria criteria;
  bool active = false;
  std::string location = "CL -- to be transmitted";
  std::vector<std::string> calls;

  bool IsProfessional() const override { return professional; }
  bool Busy() const override { return busy; }
  void SetBusy(bool on) override {
    busy = on;
    calls.push_back(on ? "busy" : "idle");
  }
  ClaimListAdvancedCriteria& AdvancedCriteria() override { return criteria; }
  void SetAdvancedActive(bool on) override { active = on; }
  std::string LocationText() const override { return location; }
  TDateTime TransmitDateLimit() const override { return limit; }
  bool InArchiveView() const override { return archive; }
  void ApplyClaimListFilter(bool force) override { calls.push_back(force ? "apply forced" : "apply"); }
  void ClearCheckedClaims() override { calls.push_back("clear checks"); }
  void UpdateClaimListActions() override { calls.push_back("update actions"); }
  void FocusGrid() override { calls.push_back("focus grid"); }
};

}  // namespace claims::operations::list::advanced
