// The technical report TECHZN32.TXT: how an installation is set up, for
// support staff. Works before the settings are loaded (the /TECHZN32 start):
// what it needs of the site file it then reads itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/support/online_update.h"

namespace core {
class Core;
}

namespace shell {

inline constexpr const char* kTechnicalReportFileName = "TECHZN32.TXT";

struct TechnicalReportOptions {
  // Where the update account comes from (the online update's store); none:
  // the account is not known. The program's default reads the protected store.
  std::function<UpdateAccount()> updateAccount;
  // The settings file name of the outside data-communications tool in the
  // server folder (third file of the NSV block).
  std::string dataCommToolIniName = "KSCOMM.INI";
};

// The options the program-wide report uses; set them before the first report.
TechnicalReportOptions& TechnicalReportDefaults();

// The blocks of the report in order (header first); each block may hold
// several lines joined by CR LF.
std::vector<std::string> ComposeTechnicalReport(core::Core& core, const TechnicalReportOptions& options);

// Writes the report to InstallDir + "TECHZN32.TXT" (replacing an older one)
// and returns its header block. A write failure throws std::runtime_error.
// When one of the three folders is missing the header names the forced ones
// (the program folder); only the start-up switches (/TECHZN32, which end the
// program) then take them into core for the rest of their run.
std::string BuildTechnicalReport(core::Core& core, const TechnicalReportOptions& options);
std::string BuildTechnicalReport();  // core(), TechnicalReportDefaults()

// Secret values of the settings file are replaced by this marker in the
// report's copy of KESTR32.INI.
inline constexpr const char* kWithheldSecretMarker = "<withheld>";

}  // namespace shell
