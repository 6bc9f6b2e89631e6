// A second workstation for the PCN sequence tests.
//   med_sequence_peer DATA_DIR SERVER_DIR
// "save N" saves attachment N as the entry form's gather step does and
// answers the sequence it got (-1 on failure); "quit" ends.
#include <string>

#include "attachments/medical/med_document.h"
#include "attachments/medical/tests/med_test_database.h"
#include "attachments/testing/sequence_peer.h"
#include "edits/validation_list.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  using namespace attachments::medical;
  attachments::testing::PeerWorkstation peer(argv[1], argv[2]);
  if (!peer.registered()) return 3;
  testing::MedTestDatabase db(argv[1], false);
  db.engine.SetLockAttempts(20);
  db.OpenFormTables();
  const MedDocumentServices s = peer.services<MedDocumentServices>();
  return attachments::testing::ServePeerCommands([&](const std::string& command, long number) {
    std::string answer = "-1";
    if (command == "save" && db.header->Seek(std::to_string(number)) && db.header->RecordLock()) {
      MedicalAttachmentDocument doc(peer.core, {db.header.get(), db.lines.get()}, s);
      edits::TEditValidationList none;
      if (doc.LoadMedicalAttachment(number) && doc.Gather(none)) answer = db.header->FieldAsString("M_PCNSEQ");
      db.header->Unlock();
      db.lines->Unlock();
    }
    return answer;
  });
}
