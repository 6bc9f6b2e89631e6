// The billing provider of a professional claim (keyed, looked up, or filled
// by itself when one provider fits), its PIN, the solo provider on the
// lines, and the provider roles a chosen physician or facility fills.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/professional/lines/entry_ports.h"

namespace claims::professional::lookups {

using lines::EntryPorts;
using lines::TFacilitySelection;
using lines::TProvider1500Selection;
using lines::TUPINSelection;

// One reference-ID row of a role: ID_ID and ID_IDTP.
struct RefIdValue {
  std::string id, type;
  friend bool operator==(const RefIdValue&, const RefIdValue&) = default;
};

// The NPI, UPIN (with its qualifier), tax ID and, when asked, taxonomy rows
// of a physician; empty values give no row.
std::vector<RefIdValue> WritePhysicianIdRows(const TUPINSelection& physician, bool taxonomy);
std::vector<RefIdValue> WriteFacilityIdRows(const TFacilitySelection& facility);

// The edits of a provider role's name group ("REFC", "ORDL"), as the
// recurring groups know them.
struct RoleGroup {
  bool found = false;
  bool lineLevel = false;
  std::string lastName, firstName, middleName, suffix;
  // The reference-ID group's ID and ID type edits, and its last control.
  std::string id, idType, lastControl;
};

// What the role fills need of the recurring name and reference-ID groups.
struct RoleRows {
  std::function<RoleGroup(std::string_view type)> findGroup;
  // Replaces the role's ID rows (line -1: the claim's) and shows row 0.
  std::function<void(std::string_view type, int line, const std::vector<RefIdValue>& rows)> replaceRefIdRows;
  // The DME frame's ordering physician, when the frame exists and control
  // is one of its controls; false otherwise.
  std::function<bool(std::string_view control, const TUPINSelection& physician)> fillCmnOrderingPhysician;
};

// BillProviderNPI of a provider: its NPI when valid, else its ID when that
// is an NPI by type, else empty.
std::string BillingProviderNpi(const TProvider1500Selection& provider);

class ProviderFills {
 public:
  explicit ProviderFills(EntryPorts& ports) : p_(ports) {}
  RoleRows roles;

  void BillProviderIDEnter();
  void BillProviderIDChange();
  void BillProviderIDExit();
  void PhysPinNoChange();
  void PhysPinNoExit();
  bool AutoFillBillingProvider();
  void FillPhysicianFromSelection(std::string_view control, const TUPINSelection& physician);
  void FillFacilityFromSelection(std::string_view control, const TFacilitySelection& facility);
  void PhysIDEnter(std::string_view control);

  // The remembered provider after a pick (lookup, patient default, auto
  // fill): the exit then reads it by its record sequence.
  void RememberPicked(const TProvider1500Selection& provider);

  void Register(framework::HandlerBinder& binder);

 private:
  void SoloOnLines(const TProvider1500Selection& solo);
  void FillRole(std::string_view type, const std::string& last, const std::string& first,
                const std::string& middle, const std::string& suffix);
  EntryPorts& p_;
};

}  // namespace claims::professional::lookups
