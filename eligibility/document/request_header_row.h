// A new request's header row: appended with its number (and what the form
// writes with it) already in it, so that a crash right after the append
// leaves a row the number finds; then written out and locked again by its
// record number. Each step reports its failure and gives false or 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dbaccess/cb_table.h"

namespace eligibility::document {

using ReportError = std::function<void(const std::string& text)>;

// fill writes the other fields before the append ends; failing (tests)
// abandons the append.
bool AppendRequestHeader(dbaccess::TCBTable& header, int number, const std::function<void()>& fill, bool failing,
                         const ReportError& report);

// The appended row written out and locked by its record number (unlocked
// first when asked); its record number, 0 when the lock failed.
std::int32_t LockAppendedHeader(dbaccess::TCBTable& header, bool unlockFirst, bool failing, const ReportError& report);

}  // namespace eligibility::document
