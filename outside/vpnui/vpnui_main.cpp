// Stand-in for the Cisco AnyConnect user interface program: it only notes
// that it was opened (and with how many arguments) in the file named by
// KESTR_VPNUI_RECORD, and ends.
#include <cstdlib>
#include <fstream>

int main(int argc, char**) {
  if (const char* record = std::getenv("KESTR_VPNUI_RECORD"); record != nullptr && *record != '\0')
    std::ofstream(record, std::ios::app) << "opened " << argc - 1 << "\n";
  return 0;
}
