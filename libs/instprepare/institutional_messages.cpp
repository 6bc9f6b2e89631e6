/*
 * Pairs the numeric result of an institutional prepare with the text that reports it. Each row
 * carries its own code, so the texts do not depend on their position and the jump from 14 to 16
 * shifts nothing.
 */
#include "libs/instprepare/institutional_messages.h"

namespace instprepare {

// The rows 6, 7 and 16 belong to kInvalidLob, kInvalidTob and kProgramVersionUnknown in the
// header, so the numbers must change together.
prepcore::PrepareMessageTable InstitutionalPrepareMessages() {
  return {
      {0, "Claim prepare completed successfully."},
      {1, "Claim prepare cancelled by user."},
      {2, "Error opening claims database for claim prepare."},
      {3, "Error closing claims database following claim prepare."},
      {4, "Unexpected exception preparing claim."},
      {5, "Unable to locate or load prepare library."},
      {6, "Claim to be prepared has invalid LOB."},
      {7, "Claim to be prepared has invalid TOB for this LOB."},
      {8, "Unexpected exception loading core prepare claim information."},
      {9, "Invalid claim line item sequence during prepare."},
      {10, "No default Submitter information on file."},
      {11, "Claim prepare submission Provider is not on file."},
      {12, "Claim prepare submission Payer is not on file."},
      {13, "Claim prepare submission Payer is invalid."},
      {14, "Unable to locate claim record for preparation."},
      {16, "Unable to determine the program version."},
  };
}

}  // namespace instprepare
