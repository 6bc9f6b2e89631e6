// A second workstation for the PCN sequence tests: its own process, engine
// and access-lock state on the tests' folders, driven over standard input.
//   poc_sequence_peer DATA_DIR SERVER_DIR
// "save N" saves the header of plan of care N as the entry form does and
// answers the sequence it got (-1 on failure); "lock N" holds the header
// row's lock (as an open entry form does) until "unlock", answering 1 or
// -1; "quit" ends.
#include <iostream>
#include <sstream>
#include <string>

#include "attachments/plan_of_care/poc_document.h"
#include "attachments/plan_of_care/tests/poc_test_database.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "edits/validation_list.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  using namespace attachments::plan_of_care;
  core::Core c;
  c.folders.DataDir = argv[1];
  c.folders.ServerDir = argv[2];
  c.SessionUserID = "PEER";
  core::UserAccessControl access(c);
  if (!access.RegisterUserSession()) return 3;
  testing::PocTestDatabase db(argv[1], false);
  db.engine.SetLockAttempts(20);
  db.OpenFormTables();
  PocDocumentServices s;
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
      if (command == "lock") {
        if (db.header->Seek(std::to_string(number)) && db.header->RecordLock()) answer = "1";
      } else if (command == "unlock") {
        db.header->Unlock();
        answer = "1";
      } else if (command == "save" && db.header->Seek(std::to_string(number)) && db.header->RecordLock()) {
        PlanOfCareDocument doc(c, {db.header.get(), db.freqDur.get(), db.narrative.get()}, s);
        doc.SetLoaded(number, db.header->FieldAsString("T_PCN"));
        edits::TEditValidationList none;
        if (doc.SaveHeader(none)) answer = db.header->FieldAsString("T_PCNSEQ");
        db.header->Unlock();
      }
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
