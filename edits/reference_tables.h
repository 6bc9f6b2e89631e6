// The reference tables the edit-language functions read, by kind, kept open
// for a validation pass (or a whole batch run), and the scratch table that
// stands in for a kind that is not kept open.
#pragma once

#include <string>

namespace dbaccess {
class TCBTable;
}

namespace edits {

enum EditReferenceKind : int {
  kRefPatient = 1,
  kRefPayer = 2,
  kRefBCProv = 3,
  kRefBSProv = 4,
  kRefCodes = 5,
  kRefCtob = 6,
  kRefRevCode = 7,
  kRefRevl = 8,
  kRefHcpcs = 9,
  kRefHcpcsl = 10,
  kRefMod = 11,
  kRefModl = 12,
  kRefHhTreatment = 13,
  kRefIcd = 14,
  kRefIcd10 = 15,
  kRefTob = 16,       // never kept open
  kRefUpin = 17,      // never kept open
  kRefBSPrSpec = 18,  // never kept open
  kRefPos = 19,
  kRefPosl = 20,
  kRefSubmit = 23,
  kRefTaxonomy = 24,
  kRefEligServiceType = 25,
  kRefCaReason = 26,
  kRefRemitRemark = 27,
};

// The alias of a kind; nullptr for an unknown kind.
const char* EditReferenceAlias(int kind);

void OpenEditReferenceTables();
void CloseEditReferenceTables(bool doClose);
// The kept table of the kind with the tag selected, else the scratch table
// opened on the kind's alias. Throws the data layer's error when it cannot.
dbaccess::TCBTable* GetEditReferenceTable(int kind, const std::string& tagName);
void ReleaseEditReferenceTable(dbaccess::TCBTable* table);
// True when the kind's table is kept open (tests, benchmarks).
bool EditReferenceTableKept(int kind);

}  // namespace edits
