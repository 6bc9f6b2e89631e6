// The PCN sequence of a plan of care or a medical attachment: its place
// among the documents of one patient control number, the highest stored
// sequence + 1. Reading the highest and writing the next are one step under
// a short site-wide lock, so two workstations saving documents of one PCN at
// the same moment never hand out the same number. The lock is an operation
// lock of the access-lock file: a file lock on the document table would
// collide with the record locks that open forms hold there.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace attachments {

// Where a document kind keeps its sequences: a tag whose key is the PCN
// ("%-20s") followed by the 5-character sequence, live documents only.
struct PcnSequenceTable {
  std::string databaseName;  // "cdbOrb"
  std::string alias;         // "BCPOC", "BCMEDAT"
  std::string tag;           // "BY_PCNSEQ"
  std::string sequenceField; // "T_PCNSEQ", "M_PCNSEQ"
};

PcnSequenceTable PlanOfCareSequenceTable();
PcnSequenceTable MedicalAttachmentSequenceTable();

// acquire is tried `attempts` times with `pause` between; it returns true
// when the lock is held.
struct DocumentSequenceLock {
  std::function<bool()> acquire;
  std::function<void()> release;
  int attempts = 20;
  std::chrono::milliseconds pause{50};
};

// The running program's lock (core::userAccess(), kDocumentSequenceLock).
DocumentSequenceLock ProgramDocumentSequenceLock();

// "%-5.5d": five digits, zero-padded.
std::string PcnSequenceText(int sequence);

// The highest sequence stored for pcn (0 when it has no document), read
// through a read-only handle of its own: the caller's handles never see
// another workstation's newest rows.
int HighestPcnSequence(const PcnSequenceTable& table, std::string_view pcn);

enum class PcnSequenceResult {
  Assigned,
  LockBusy,     // another workstation kept the lock through every attempt
  Exhausted,    // the PCN already holds sequence 99999
  StoreFailed,  // store refused the number or could not write it
};

// Under the lock: the highest sequence of pcn + 1 goes to store as text,
// which must write it to disk (flushed) before it returns true; the lock is
// released after. assigned receives the text given to store.
PcnSequenceResult AssignNextPcnSequence(const PcnSequenceTable& table, std::string_view pcn,
                                        const DocumentSequenceLock& lock,
                                        const std::function<bool(const std::string& sequence)>& store,
                                        std::string* assigned = nullptr);

// The message a save shows for a result other than Assigned.
std::string PcnSequenceFailureText(PcnSequenceResult result);

}  // namespace attachments
