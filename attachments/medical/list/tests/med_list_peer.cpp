// A second workstation for the list tests: its own process and engine on
// the tests' data folder, driven over standard input.
//   med_list_peer DATA_DIR
// "lock N" locks attachment N's header row and answers "locked" (or
// "failed"); "quit" ends, which lets the lock go.
#include <iostream>
#include <sstream>
#include <string>

#include "attachments/medical/tests/med_test_database.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  attachments::medical::testing::MedTestDatabase db(argv[1], false);
  db.OpenFormTables();
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    long number = 0;
    words >> command >> number;
    if (command == "quit") break;
    const bool locked = command == "lock" && db.header->Seek(std::to_string(number)) && db.header->RecordLock();
    std::cout << (locked ? "locked" : "failed") << std::endl;
  }
  return 0;
}
