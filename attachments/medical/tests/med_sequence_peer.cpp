// A second workstation for the PCN sequence tests: its own process, engine
// and access-lock state on the tests' folders, driven over standard input.
//   med_sequence_peer DATA_DIR SERVER_DIR
// "save N" saves attachment N as the entry form's gather step does and
// answers the sequence it got (-1 on failure); "quit" ends.
#include <iostream>
#include <sstream>
#include <string>

#include "attachments/medical/med_document.h"
#include "attachments/medical/tests/med_test_database.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "edits/validation_list.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  using namespace attachments::medical;
  core::Core c;
  c.folders.DataDir = argv[1];
  c.folders.ServerDir = argv[2];
  c.SessionUserID = "PEER";
  core::UserAccessControl access(c);
  if (!access.RegisterUserSession()) return 3;
  testing::MedTestDatabase db(argv[1], false);
  db.engine.SetLockAttempts(20);
  db.OpenFormTables();
  MedDocumentServices s;
  s.reportDatabaseError = [](std::string_view m) { std::cerr << m << '\n'; };
  s.showError = s.reportDatabaseError;
  s.sequenceLock.acquire = [&access] { return access.AcquireDocumentSequenceLock(false) >= 0; };
  s.sequenceLock.release = [&access] { access.ReleaseDocumentSequenceLock(); };
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    long number = 0;
    words >> command >> number;
    if (command == "quit") break;
    std::string answer = "-1";
    try {
      if (command == "save" && db.header->Seek(std::to_string(number)) && db.header->RecordLock()) {
        MedicalAttachmentDocument doc(c, {db.header.get(), db.lines.get()}, s);
        edits::TEditValidationList none;
        if (doc.LoadMedicalAttachment(number) && doc.Gather(none)) answer = db.header->FieldAsString("M_PCNSEQ");
        db.header->Unlock();
        db.lines->Unlock();
      }
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
