// The technical report apart from the other calls: its header and the online
// update's both declare the update account.
#include <fstream>

#include "core/core_state.h"
#include "shell/mainwindow/shell_calls.h"

#ifdef KESTR_HAVE_SHELL_ABOUT_LOGIC
#include "shell/about/technical_report.h"
#endif

namespace shell::calls {

void WriteTechnicalReport() {
#ifdef KESTR_HAVE_SHELL_ABOUT_LOGIC
  shell::BuildTechnicalReport();
#else
  // The smallest report that still says where it came from.
  const auto& c = core::core();
  std::ofstream out(c.folders.InstallDir + "TECHZN32.TXT", std::ios::binary | std::ios::trunc);
  out << "BRAVELL | KESTRA Technical Information:\r\n\r\n  Server Dir = " << c.folders.ServerDir
      << "\r\n  Install Dir = " << c.folders.InstallDir << "\r\n  Data Dir = " << c.folders.DataDir << "\r\n";
#endif
}

}  // namespace shell::calls
