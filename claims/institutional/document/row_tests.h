// Which rows of the working copy hold data (a row that holds none is
// dropped by the clean-up and shown empty).
#pragma once

#include "claims/institutional/document/working_copy.h"

namespace claims::institutional::document {

bool LineHasData(const LineRow& line);  // a "*DEL*" line holds none
bool SvdHasData(const SvdRow& svd);
bool CasHasData(const CasRow& cas);
bool MoaHasData(const MoaRow& moa);
bool PaperworkHasData(const PaperworkRow& row);
bool NoteHasData(const NoteRow& row);
bool NameHasData(const NameRow& row);
bool RefIdHasData(const RefIdRow& row);

// The same by position; rows outside the working copy hold none.
bool LineHasData(const WorkingCopy& copy, int line);
bool SvdRowHasData(const WorkingCopy& copy, int line, int svd);
bool LineCasRowHasData(const WorkingCopy& copy, int line, int svd, int cas);
bool CobPayerCasRowHasData(const WorkingCopy& copy, int payer, int row);
bool CobPayerMoaRowHasData(const WorkingCopy& copy, int payer, int row);

}  // namespace claims::institutional::document
