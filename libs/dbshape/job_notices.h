// What a job that succeeded still has to tell the user (values a structure
// update set aside). The result record carries failures only, and the
// update program reads it as one: the notices wait in the library from the
// end of a job until the next job starts, and the ReportUpdateNotices
// export hands them over under their own key.
#pragma once

#include <string>

namespace dbshape {

struct UpdaterMacroRecord;

void ClearJobNotices();
// One notice: a line or a few, without a trailing line end.
void AddJobNotice(const std::string& text);
const std::string& JobNotices();

// Stores the notices under "%DBSHAPE_NOTE%": 1 when stored, 0 when there
// are none (the record left as it was), -1 when the record cannot take them.
int ReportJobNotices(UpdaterMacroRecord& record);

}  // namespace dbshape
