// Supplemental name entries and their identifier lists, shared by both
// prepare libraries: the records, the list operations and the choice of the
// legacy, primary and tax identifiers of a list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace prepcore {

struct TRecIDInfoRecord {
  std::string OwnerType;  // the name type, or "MSCP"/"MSCL"
  int Sequence = 0;
  std::string Id, Qualifier, PayerId;
  friend bool operator==(const TRecIDInfoRecord&, const TRecIDInfoRecord&) = default;
};
using RecIdList = std::vector<TRecIDInfoRecord>;

struct TRecNameInfoRecord {
  std::string Type;
  int SequenceA = 0, SequenceB = 0, SequenceC = 0;
  std::string EntityCode, EntityType, LastName, FirstName, MiddleName, Suffix;
  std::string Address1, Address2, City, State, Zip, Country;
  RecIdList Ids;
};
using RecNameList = std::vector<TRecNameInfoRecord>;

struct TRecNameInfoLiteRecord {
  std::string LastName, FirstName, MiddleInitial, Suffix;
};

// Trimmed; "E" becomes "24", "S" "34", "X" "XX".
std::string NormaliseIdQualifier(std::string_view qualifier);

// Appends (owner, count + 1, id, qualifier, payer) unless an entry of the
// same identifier and payer already stands for it (see the rules in the
// source); nothing for an empty identifier.
void AddRecIdInfo(RecIdList& ids, std::string_view owner, std::string_view id, std::string_view qualifier,
                  std::string_view payer);
// Is the identifier in the list with that qualifier (any when empty)? An
// empty qualifier receives the entry's.
bool FindRecIdQualifier(const RecIdList& ids, std::string_view id, std::string& qualifier);
bool FindRecIdByQualifier(const RecIdList& ids, std::string& id, std::string_view qualifier);
void DeleteRecIdsByQualifier(RecIdList& ids, std::string_view qualifier);
// The first entry of that owner type and qualifier, -1 for none.
int FindRecIdIndex(const RecIdList& ids, std::string_view owner, std::string_view qualifier);
// Empties the identifier in place; writers skip empty identifiers.
void DropRecId(TRecIDInfoRecord& id);

// Every entry of the type that lacks the identifier receives it (when
// `addWhenMissing`); one that holds it takes the qualifier when its own is
// empty or `replaceQualifier` is set. False for an empty identifier, a
// missing list or no entry of the type.
bool SetRecIdForNameType(RecNameList* names, std::string_view type, std::string_view owner, std::string_view id,
                         std::string_view qualifier, std::string_view payer, bool replaceQualifier,
                         bool addWhenMissing);
TRecNameInfoRecord* FindRecNameInfo(RecNameList* names, std::string_view type);

struct PickedRecIds {
  std::string Legacy, LegacyQualifier, Primary, PrimaryQualifier, TaxId, TaxIdType;
};
PickedRecIds PickRecIds(const RecIdList& ids);

}  // namespace prepcore
