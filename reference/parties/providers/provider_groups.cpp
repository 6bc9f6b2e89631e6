/*
 * Keeps the group number and group label of provider rows in step: one routine carries a saved
 * row's group values to other rows, one gathers the facts for deciding a group's deletion, and one
 * gives the rows under a label a common group number again. Each works on its own opening of the
 * table, so tag, scope and position are lost when the routine ends. Updates run under a row or
 * file lock, and a lock refusal is reported to the user; the propagation then carries on with the
 * next row, while the reunion stops.
 */
#include "reference/parties/providers/provider_groups.h"

#include <vector>

#include "common/text_util.h"
#include "core/access_lock.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::providers {

namespace {

using lookups::PadKey;

constexpr const char* kLockLabel = "Provider";
constexpr const char* kPropagateLockError =
    "Affected provider record locked by another user ... unable to update provider group information. Provider "
    "groups will need to be manually corrected.";

// Provider1500LookupTable: opened for one operation, closed at its end.
class LookupTable {
 public:
  LookupTable() {
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSPROV");
    t.Open();
  }
  // Unlocks before closing, on early returns too. Exceptions are swallowed because one leaving a
  // destructor would end the program.
  ~LookupTable() {
    try {
      if (t.IsOpen()) {
        t.Unlock();
        t.Close();
      }
    } catch (...) {
    }
  }
  LookupTable(const LookupTable&) = delete;
  LookupTable& operator=(const LookupTable&) = delete;
  dbaccess::TCBTable t;
};

// Filler for the tail of a scope key: blanks form the lower bound and Z the upper one.
std::string Rest(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The caller must already hold the row or file lock; the flush comes before that lock is given
// back.
void SetGroup(dbaccess::TCBTable& t, std::int32_t ref, const std::string& label) {
  t.ReplaceInteger("P_GROUPREF", ref);
  t.ReplaceString("P_GRPNUM", label);
  t.FlushRecord();
}

}  // namespace

// Reads the new values from the saved row itself, so that row must be written before the call. An
// invalid row returns a result with nothing counted.
PropagateResult PropagateProviderGroup(const ProviderGroupBefore& before, std::int32_t recNo,
                                       const ProviderGroupServices& services) {
  PropagateResult out;
  auto& ui = platform::currentInteraction();
  LookupTable lookup;
  dbaccess::TCBTable& t = lookup.t;
  t.SetTag("P_RECSEQ");
  t.Go(recNo);
  if (!t.ValidRecord()) return out;
  const std::int32_t recSeq = t.FieldAsInteger("P_RECSEQ");
  const std::int32_t newRef = t.FieldAsInteger("P_GROUPREF");
  const std::string newLabel = common::Trim(t.FieldAsString("P_GRPNUM"));
  const std::int32_t provSeq = t.FieldAsInteger("P_PROVSEQ");
  const std::string type = common::Trim(t.FieldAsString("P_TYPE"));

  // Only a group row of the unchanged provider gets here, and only if its record sequence or group
  // number differs. A change of label alone skips this block and reaches just the rows of the same
  // provider below.
  if (type == "G" && provSeq == before.ProvSeq && (recSeq != before.RecSeq || newRef != before.GroupRef)) {
    // Members follow their group.
    const std::string oldRef = std::to_string(before.GroupRef);
    t.SetTag("P_GROUPREF");
    t.SetScope(oldRef, oldRef);
    // Sequences are collected first because writing P_GROUPREF while walking the index on it would
    // move rows out of the scope.
    std::vector<std::int32_t> collected;
    int agreeing = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (!t.ValidRecord()) continue;
      // Number 0 is not specific to one group, so the old provider sequence must match as well.
      if (before.GroupRef == 0 && t.FieldAsInteger("P_PROVSEQ") != before.ProvSeq) continue;
      if (t.FieldAsInteger("P_GROUPREF") != newRef || common::Trim(t.FieldAsString("P_GRPNUM")) != newLabel)
        collected.push_back(t.FieldAsInteger("P_RECSEQ"));
      else if (++agreeing >= 10 && collected.empty())
        break;
    }
    const int access = services.AcquireExclusive ? services.AcquireExclusive()
                                                 : core::userAccess().AcquireExclusiveSystemAccess(false);
    // A negative result means exclusive access was refused; the update then goes on with row
    // locks.
    const bool exclusive = access >= 0;
    // Returns the access at the end of this block, also on an exception, and only if it was
    // granted.
    struct ReleaseAccess {
      bool granted;
      const ProviderGroupServices& s;
      ~ReleaseAccess() {
        if (!granted) return;
        if (s.ReleaseExclusive)
          s.ReleaseExclusive();
        else
          core::userAccess().ReleaseExclusiveSystemAccess();
      }
    } releaseAccess{exclusive, services};
    // The scope on the old number must go before rows are sought by record sequence through
    // another tag.
    t.ClearScope();
    t.SetTag("P_RECSEQ");
    t.GoTop();
    out.FileLocked = exclusive && t.FileLock();
    for (std::size_t i = 0; i < collected.size(); ++i) {
      // A row that can no longer be found is skipped and not counted as a lock failure.
      if (!t.Seek(std::to_string(collected[i]))) continue;
      if (out.FileLocked || core::LockTableRecord(t, kLockLabel)) {
        SetGroup(t, newRef, newLabel);
        ++out.MembersChanged;
      } else {
        ++out.LockFailures;
        ui.message(kPropagateLockError, platform::MessageKind::error);
      }
      // Row locks are given back after the first row and every hundredth.
      if (!out.FileLocked && i % 100 == 0) t.Unlock();
    }
    t.Unlock();
  }

  // Rows of the same provider follow the saved row.
  t.SetTag("P_PROVSEQ");
  // Runs for every row type. Writing the group fields leaves P_PROVSEQ alone, so the walk keeps
  // its place; the saved row already agrees and is passed over.
  t.GoTop();
  if (t.Seek(std::to_string(provSeq))) {
    for (; !t.Eof() && t.ValidRecord() && t.FieldAsInteger("P_PROVSEQ") == provSeq; t.Skip(1)) {
      if (t.FieldAsInteger("P_GROUPREF") == newRef && common::Trim(t.FieldAsString("P_GRPNUM")) == newLabel) continue;
      if (!core::LockTableRecord(t, kLockLabel)) {
        ++out.LockFailures;
        ui.message(kPropagateLockError, platform::MessageKind::error);
        continue;
      }
      SetGroup(t, newRef, newLabel);
      t.Unlock();
      ++out.SameProviderChanged;
    }
  }
  return out;
}

// Only reads. The label is padded to 15 so that the type letter after it falls at a fixed place in
// the key.
GroupDeleteDecision DecideGroupDelete(const std::string& groupLabel, const std::string& lob, const std::string& payer) {
  GroupDeleteDecision d;
  const std::string n = PadKey(common::Trim(groupLabel), 15);
  LookupTable lookup;
  dbaccess::TCBTable& t = lookup.t;
  t.SetTag("BY_GRPNO");
  t.SetScope(n + "G" + Rest(' ', 60), n + "G" + Rest('Z', 60));
  t.GoTop();
  if (t.ValidRecord()) {
    const std::int32_t first = t.RecNo();
    t.GoBottom();
    // First and last row in the scope being the same record means a single group row; an empty
    // scope counts as the only group too.
    d.OnlyGroup = t.RecNo() == first;
  } else {
    d.OnlyGroup = true;
  }
  t.SetScope(n + "I" + Rest(' ', 60), n + "I" + Rest('Z', 60));
  t.GoTop();
  d.HasMembers = !t.Eof() && t.ValidRecord();
  t.SetTag("BY_TYLGPNM");
  // The narrower question: members under the same label that also share lob and payer. The key is
  // 1 + 3 + 9 + 15 = 28 characters before the filler.
  const std::string prefix = "I" + PadKey(lob, 3) + PadKey(payer, 9) + n;
  t.SetScope(prefix + Rest(' ', 60), prefix + Rest('Z', 60));
  t.GoTop();
  d.HasSameMembers = !t.Eof() && t.ValidRecord();
  return d;
}

ReuniteOutcome ReuniteGroupWithMembers(const std::string& groupLabel) {
  auto& ui = platform::currentInteraction();
  if (ui.confirm("Ready to reunite the selected group with it's members (based on matching 'Group Label' values)?",
                 platform::MessageKind::confirmation, platform::Button::ok | platform::Button::cancel,
                 platform::Button::ok) != platform::ModalResult::ok)
    return ReuniteOutcome::Cancelled;
  const std::string n = PadKey(common::Trim(groupLabel), 15);
  LookupTable lookup;
  dbaccess::TCBTable& t = lookup.t;
  t.SetTag("BY_GRPNO");
  // Blank to Z in the type position takes in the group and its members in one scope.
  t.SetScope(n + " " + Rest(' ', 60), n + "Z" + Rest('Z', 60));
  std::int32_t target = 0;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    if (!t.ValidRecord()) continue;
    // The first member with a positive number decides. With members holding 0, 7 and 9 in index
    // order the target is 7, and the group row and the other members are all set to 7.
    if (common::Trim(t.FieldAsString("P_TYPE")) == "I" && t.FieldAsInteger("P_GROUPREF") > 0) {
      target = t.FieldAsInteger("P_GROUPREF");
      break;
    }
  }
  if (target == 0) {
    ui.message("Either no 'individual in group' records have a matching 'Group Label' value, or none of these "
               "records have a valid group number. No action has been taken.",
               platform::MessageKind::error);
    return ReuniteOutcome::NoMember;
  }
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    if (!t.ValidRecord()) continue;
    const std::string type = common::Trim(t.FieldAsString("P_TYPE"));
    if ((type != "G" && type != "I") || t.FieldAsInteger("P_GROUPREF") == target) continue;
    if (!core::LockTableRecord(t, kLockLabel)) {
      ui.message("An affected provider record is locked by another user ... unable to complete the provider group "
                 "number reassignment operation.",
                 platform::MessageKind::error);
      // Rows changed before this point keep the new number; nothing is rolled back.
      return ReuniteOutcome::Stopped;
    }
    t.ReplaceInteger("P_GROUPREF", target);
    t.FlushRecord();
    t.Unlock();
  }
  ui.message("The operation has completed successfully. All members have been reunited with the selected group.",
             platform::MessageKind::information);
  return ReuniteOutcome::Done;
}

}  // namespace reference::parties::providers
