// The result texts of the professional prepare library.
#pragma once

#include "libs/prepcore/message_table.h"

namespace profprepare {

inline constexpr int kAttachmentTriggersCorrupt = 15;
inline constexpr int kProgramVersionUnknown = 16;

prepcore::PrepareMessageTable ProfessionalPrepareMessages();

}  // namespace profprepare
