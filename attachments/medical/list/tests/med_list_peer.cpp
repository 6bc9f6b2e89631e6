// A second workstation for the list tests: its own process and engine on
// the tests' data folder, driven over standard input.
//   med_list_peer DATA_DIR
// "lock N" locks attachment N's header row and answers "locked" (or
// "failed"); "quit" ends, which lets the lock go.
#include <string>

#include "attachments/medical/tests/med_test_database.h"
#include "attachments/testing/sequence_peer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  attachments::medical::testing::MedTestDatabase db(argv[1], false);
  db.OpenFormTables();
  return attachments::testing::ServePeerCommands([&](const std::string& command, long number) -> std::string {
    const bool locked = command == "lock" && db.header->Seek(std::to_string(number)) && db.header->RecordLock();
    return locked ? "locked" : "failed";
  });
}
