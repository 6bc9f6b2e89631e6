// A second workstation for the PCN sequence tests.
//   poc_sequence_peer DATA_DIR SERVER_DIR
// "save N" saves the header of plan of care N as the entry form does and
// answers the sequence it got (-1 on failure); "lock N" holds the header
// row's lock (as an open entry form does) until "unlock", answering 1 or
// -1; "quit" ends.
#include <string>

#include "attachments/plan_of_care/poc_document.h"
#include "attachments/plan_of_care/tests/poc_test_database.h"
#include "attachments/testing/sequence_peer.h"
#include "edits/validation_list.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  using namespace attachments::plan_of_care;
  attachments::testing::PeerWorkstation peer(argv[1], argv[2]);
  if (!peer.registered()) return 3;
  testing::PocTestDatabase db(argv[1], false);
  db.engine.SetLockAttempts(20);
  db.OpenFormTables();
  const PocDocumentServices s = peer.services<PocDocumentServices>();
  return attachments::testing::ServePeerCommands([&](const std::string& command, long number) {
    std::string answer = "-1";
    if (command == "lock") {
      if (db.header->Seek(std::to_string(number)) && db.header->RecordLock()) answer = "1";
    } else if (command == "unlock") {
      db.header->Unlock();
      answer = "1";
    } else if (command == "save" && db.header->Seek(std::to_string(number)) && db.header->RecordLock()) {
      PlanOfCareDocument doc(peer.core, {db.header.get(), db.freqDur.get(), db.narrative.get()}, s);
      doc.SetLoaded(number, db.header->FieldAsString("T_PCN"));
      edits::TEditValidationList none;
      if (doc.SaveHeader(none)) answer = db.header->FieldAsString("T_PCNSEQ");
      db.header->Unlock();
    }
    return answer;
  });
}
