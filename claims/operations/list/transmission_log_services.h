// What the claim list uses of the transmission log: choosing a logged
// transmission and copying its detail table into the private folder. The
// transmission log window installs the real routines; until it does, the
// choice reports the function as not available.
#pragma once

#include <functional>
#include <string>

namespace claims::operations::list {

struct TransmissionLogServices {
    // Fills the chosen transmission's file name; false when cancelled.
    std::function<bool(bool institutional, std::string& fileName)> selectTransmission;
    // Copies the detail .DBF and .MDX under a free temporary table name in
    // the private folder and fills that name; false on failure.
    std::function<bool(bool institutional, bool showError, const std::string& logName, std::string& tempName)>
        copyDetailToTemp;
};

void SetTransmissionLogServices(TransmissionLogServices services);

bool SelectUB92Transmission(std::string& fileName);
bool Select1500Transmission(std::string& fileName);
bool CopyTransmitLogDetailToTemp(bool isUB92, bool showError, const std::string& logName, std::string& tempName);

}  // namespace claims::operations::list
