// The data-communication parameter file's searches over the tables: SUBMIT
// and COMM of a database, on their tag BY_TYLOBPY.
#pragma once

#include <string>

#include "core/datacomm_file.h"

namespace core {

// Searches of the named database ("cdbOrb" in the program). Each search opens
// the table, seeks the key and closes it again; a table that cannot be opened
// throws the data layer's error, which the caller's handler reports. With a
// server folder the credentials are revealed with that site's key; without
// one the writer uses its core's server folder.
DataCommSources TableDataCommSources(const std::string& dataBaseName, const std::string& serverDir = "");

}  // namespace core
