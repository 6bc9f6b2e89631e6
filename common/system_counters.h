// The system counters: fifteen numbered counters in UTILMAST.DBF of the data
// folder (fields ID_1 .. ID_15, one record) that hand out the numbers of
// providers, claims, rosters, plans of care, medical attachments and
// eligibility requests to every workstation of a site. A number is taken
// under the whole-file lock of the counter file, which is the only
// serialisation between issuers.
//
// Counters are addressed by IdType 0..14 (field ID_<IdType + 1>). Every
// operation takes the caller's engine context and the data folder; the
// engine's error code is left as it was before the call.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/include/engine4.h"

namespace common {

inline constexpr int kSystemCounterCount = 15;

// IdType values.
enum SystemIdType : int {
  idBCProvRecordSeq = 0,       // BCPROV P_RECSEQ
  idBCProvAssociationSeq = 1,  // BCPROV P_PROVSEQ
  idBCClaim = 2,               // BCCLAIM CLAIM
  idBSProvRecordSeq = 3,       // BSPROV P_RECSEQ
  idBSProvAssociationSeq = 4,  // BSPROV P_PROVSEQ
  idBSProvGroupRef = 5,        // BSPROV P_GROUPREF
  idBSClaim = 6,               // BSCLAIM CLAIM
  idBCRoster = 7,              // no table
  idBSRoster = 8,              // BSROSTER R_ROSTER
  idBCRosterSeq = 9,           // no table
  idBSRosterSeq = 10,          // no table
  idBCPlanOfCare = 11,         // BCPOC T_POCNUM
  idBCMedicalAttachment = 12,  // BCMEDAT M_MEDNUM
  idBCEligibility = 13,        // BCELGRQ E_REQNUM
  idBSEligibility = 14,        // BSELGRQ E_REQNUM
};

// The next number of a counter (locks the counter file with the engine's
// current lock attempts, adds one, flushes, closes), or -1 on any failure:
// IdType outside 0..14, no counter file or record or field, lock refused,
// a next number that is not positive or does not fit the field or an
// Integer, a failed write.
int GetNextID(CODE4 engine, std::string_view dataDir, int idType);

// The current value of a counter without locking or changing it; -1 when
// the counter file cannot be read or IdType is outside 0..14.
int ReadCurrentID(CODE4 engine, std::string_view dataDir, int idType);

// Raises the counters of the chosen groups (institutional: 0, 1, 2, 11, 12,
// 13; professional: 3, 4, 5, 6, 8, 14) to the highest key in their tables;
// a counter is never lowered. errorText is empty on success, else the text
// of the step that failed (and no counter is written then). lockBusy is
// true only when another user holds the counter file lock. Uses ten times
// the engine's lock attempts for the duration of the call.
void SynchronizeAllSystemIDs(CODE4 engine, std::string_view dataDir, bool institutional, bool professional,
                             bool& lockBusy, std::string& errorText);

// The same for one counter; IdType 7, 9 and 10 have no table and succeed
// without doing anything; an IdType outside 0..14 gives "invalid table type".
void SynchronizeSystemID(CODE4 engine, std::string_view dataDir, int idType, bool& lockBusy,
                         std::string& errorText);

// The number of physical records of the table a counter numbers (IdType 0,
// 2, 3, 6, 8, 11, 12, 13, 14); 0 for every other IdType without opening
// anything; -1 when the table cannot be opened or read.
int GetSystemTableRecordCount(CODE4 engine, std::string_view dataDir, int idType);

}  // namespace common
