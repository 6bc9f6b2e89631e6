/*
 * Gives a document the next sequence number of its PCN. AssignNextPcnSequence holds the lock from
 * reading the highest stored number until the caller's store callback returns, so the callback
 * must have written the number where other workstations can read it by then. The outcome is an
 * enum value, which PcnSequenceFailureText turns into the user's message. Two table descriptions
 * let the same steps serve either kind of document.
 */
#include "attachments/document_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/text_util.h"
#include "core/access_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace attachments {

namespace {

constexpr int kHighestSequence = 99999;

class HeldLock {
 public:
  // Tries until the lock is held or the attempts run out, pausing between tries but not after the
  // last. A count below 1 still tries once, and without an acquire function the lock counts as
  // held.
  explicit HeldLock(const DocumentSequenceLock& lock) : lock_(lock) {
    const int attempts = lock.attempts > 0 ? lock.attempts : 1;
    for (int attempt = 1; attempt <= attempts && !held_; ++attempt) {
      held_ = lock.acquire ? lock.acquire() : true;
      if (!held_ && attempt < attempts) std::this_thread::sleep_for(lock.pause);
    }
  }
  ~HeldLock() {
    if (held_ && lock_.release) lock_.release();
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }

 private:
  // Kept by reference, so the caller's lock must outlive this object.
  const DocumentSequenceLock& lock_;
  bool held_ = false;
};

}  // namespace

PcnSequenceTable PlanOfCareSequenceTable() { return {core::kMainDataBaseName, "BCPOC", "BY_PCNSEQ", "T_PCNSEQ"}; }

PcnSequenceTable MedicalAttachmentSequenceTable() {
  return {core::kMainDataBaseName, "BCMEDAT", "BY_PCNSEQ", "M_PCNSEQ"};
}

DocumentSequenceLock ProgramDocumentSequenceLock() {
  DocumentSequenceLock lock;
  lock.acquire = [] { return core::userAccess().AcquireDocumentSequenceLock(false) >= 0; };
  lock.release = [] { core::userAccess().ReleaseDocumentSequenceLock(); };
  return lock;
}

std::string PcnSequenceText(int sequence) {
  char text[16];
  std::snprintf(text, sizeof text, "%-5.5d", sequence);
  return text;
}

int HighestPcnSequence(const PcnSequenceTable& table, std::string_view pcn) {
  dbaccess::TCBTable t;
  t.DataBaseName = table.databaseName;
  t.SetFileAlias(table.alias);
  t.OpenMode = dbaccess::TOpenMode::omReadOnly;
  t.Open();
  t.SetTag(table.tag);
  const std::string key = common::PadToWidth(pcn, 20);
  // The scope spans one PCN's keys: its text padded to 20, then five digits. Zero-padded numbers
  // sort as text in numeric order, 00009 before 00010, so the bottom row carries the highest.
  // Without rows the result stays 0.
  t.SetScope(key + "00000", key + "99999");
  t.GoBottom();
  int highest = 0;
  if (!t.Eof() && t.ValidRecord()) highest = std::atoi(t.FieldAsString(table.sequenceField).c_str());
  t.Close();
  return highest;
}

PcnSequenceResult AssignNextPcnSequence(const PcnSequenceTable& table, std::string_view pcn,
                                        const DocumentSequenceLock& lock,
                                        const std::function<bool(const std::string& sequence)>& store,
                                        std::string* assigned) {
  HeldLock held(lock);
  if (!held.held()) return PcnSequenceResult::LockBusy;
  const int highest = HighestPcnSequence(table, pcn);
  // "%-5.5d" of 100000 would not fit the field: refused, never cut.
  if (highest >= kHighestSequence) return PcnSequenceResult::Exhausted;
  // A highest of 0 gives 00001, and 12 gives 00013.
  const std::string text = PcnSequenceText(highest < 0 ? 1 : highest + 1);
  // Filled before the store runs, so the caller has the number even when StoreFailed comes back.
  if (assigned) *assigned = text;
  return store && store(text) ? PcnSequenceResult::Assigned : PcnSequenceResult::StoreFailed;
}

std::string PcnSequenceFailureText(PcnSequenceResult result) {
  switch (result) {
    case PcnSequenceResult::Assigned: return "";
    case PcnSequenceResult::LockBusy:
      return "Unable to assign the PCN sequence number: another workstation is assigning one for this "
             "patient. Please try the save again.";
    case PcnSequenceResult::Exhausted:
      return "Unable to assign the PCN sequence number: this patient control number already has 99999 "
             "documents.";
    case PcnSequenceResult::StoreFailed: return "Unable to store the PCN sequence number.";
  }
  return "";
}

}  // namespace attachments
