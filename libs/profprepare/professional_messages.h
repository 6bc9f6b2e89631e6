// The result texts of the professional prepare library.
#pragma once

#include "libs/prepcore/message_table.h"

namespace profprepare {

prepcore::PrepareMessageTable ProfessionalPrepareMessages();

}  // namespace profprepare
