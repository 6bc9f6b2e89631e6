#include "claims/professional/recurring/role_tables.h"

namespace claims::professional::recurring {

namespace {

constexpr std::string_view kPatient = "tabPatient";
constexpr std::string_view kExt = "tabExtPatient";
constexpr std::string_view kExt2 = "tabExtPatient2";
constexpr std::string_view kLine = "tabLineDetailExt2";

constexpr std::array<RefIdGroupInfo, 13> kRefIdGroups = {{
    {1, "REFC", false, 450, "Referring Physician", false, "RefPhysID", "RefPhysIDType", "", "RefPhysIDList",
     "SpeedButtonRefPhysID", "RefPhysLastName", kPhysicianLookup, kPatient, kPatient},
    {2, "RF2C", false, 452, "Referring Physician (2nd)", false, "Refer2ndPhysID", "Refer2ndPhysIDType", "",
     "Refer2ndPhysIDList", "SpeedButtonRefer2ndPhysID", "Refer2ndPhysLastName", kPhysicianLookup, kExt2,
     "ScrollBoxExtPatient2"},
    {3, "FACC", false, 454, "Service Facility", true, "FacilityID", "FacilityIDType", "", "FacilityIDList",
     "SpeedButtonFacilityID", "FacilityName", kFacilityLookup, kExt, "grpFacility"},
    {4, "SUPC", false, 456, "Supervising Provider", true, "SuperPhysID", "SuperPhysIDType", "", "SuperPhysIDList",
     "SpeedButtonSuperPhysID", "SuperPhysLastName", kPhysicianLookup, kExt2, "ScrollBoxExtPatient2"},
    {5, "ASTC", false, 458, "Assistant Surgeon", true, "AstSurgPhysID", "AstSurgPhysIDType", "", "AstSurgPhysIDList",
     "SpeedButtonAstSurgPhysID", "AstSurgPhysLastName", kPhysicianLookup, kExt2, "ScrollBoxExtPatient2"},
    {6, "RNDL", true, 480, "Rendering Provider", false, "LineRndProvID", "LineRndProvIDType", "LineRndProvIDPayerID",
     "LineRndProvIDList", "SpeedButtonLineRndProvID", "", 0, kLine, kLine},
    {7, "PSSL", true, 482, "Purchased Service Supplier", false, "LinePurSvcsID", "LinePurSvcsIDType",
     "LinePurSvcsIDPayerID", "LinePurSvcsIDList", "SpeedButtonLinePurSvcsID", "LinePurSvcsLastName", 0, kLine, kLine},
    {8, "FACL", true, 484, "Service Facility", false, "LineFacilityID", "LineFacilityIDType", "LineFacilityIDPayerID",
     "LineFacilityIDList", "SpeedButtonLineFacilityID", "LineFacilityName", kFacilityLookup, kLine, kLine},
    {9, "SUPL", true, 486, "Supervising Provider", false, "LineSupProvID", "LineSupProvIDType", "LineSupProvIDPayerID",
     "LineSupProvIDList", "SpeedButtonLineSupProvID", "LineSupProvLastName", kPhysicianLookup, kLine, kLine},
    {10, "ORDL", true, 488, "Ordering Provider", false, "LineOrdProvID", "LineOrdProvIDType", "LineOrdProvIDPayerID",
     "LineOrdProvIDList", "SpeedButtonLineOrdProvID", "LineOrdProvLastName", kPhysicianLookup, kLine, kLine},
    {11, "REFL", true, 490, "Referring Provider", false, "LineRefProvID", "LineRefProvIDType", "LineRefProvIDPayerID",
     "LineRefProvIDList", "SpeedButtonLineRefProvID", "LineRefProvLastName", kPhysicianLookup, kLine, kLine},
    {12, "RF2L", true, 492, "Referring Provider (2nd occurrence)", true, "LineRef2ndProvID", "LineRef2ndProvIDType",
     "LineRef2ndProvIDPayerID", "LineRef2ndProvIDList", "SpeedButtonLineRef2ndProvID", "LineRef2ndProvLastName",
     kPhysicianLookup, kLine, kLine},
    {13, "ASTL", true, 494, "Assistant Surgeon", true, "LineAsstSurgID", "LineAsstSurgIDType", "LineAsstSurgIDPayerID",
     "LineAsstSurgIDList", "SpeedButtonLineAsstSurgID", "LineAsstSurgLastName", kPhysicianLookup, kLine, kLine},
}};

constexpr std::array<NameGroupInfo, 10> kNameGroups = {{
    {1, "REFC", false, "DN", "1", "RefPhysLastName", "RefPhysFirstName", "RefPhysMiddleName", "RefPhysNameSuffix",
     "RefPhysID"},
    {2, "RF2C", false, "P3", "1", "Refer2ndPhysLastName", "Refer2ndPhysFirstName", "Refer2ndPhysMiddleName",
     "Refer2ndPhysNameSuffix", "Refer2ndPhysID"},
    {3, "SUPC", false, "DQ", "1", "SuperPhysLastName", "SuperPhysFirstName", "SuperPhysMiddleName",
     "SuperPhysNameSuffix", "SuperPhysID"},
    {4, "ASTC", false, "DD", "1", "AstSurgPhysLastName", "AstSurgPhysFirstName", "AstSurgPhysMiddleName",
     "AstSurgPhysNameSuffix", "AstSurgPhysID"},
    {5, "PSSL", true, "QB", "2", "LinePurSvcsLastName", "LinePurSvcsFirstName", "LinePurSvcsMiddleName",
     "LinePurSvcsNameSuffix", "LinePurSvcsID"},
    {6, "SUPL", true, "DQ", "1", "LineSupProvLastName", "LineSupProvFirstName", "LineSupProvMiddleName",
     "LineSupProvNameSuffix", "LineSupProvID"},
    {7, "ORDL", true, "DK", "1", "LineOrdProvLastName", "LineOrdProvFirstName", "LineOrdProvMiddleName",
     "LineOrdProvNameSuffix", "LineOrdProvID"},
    {8, "REFL", true, "DN", "1", "LineRefProvLastName", "LineRefProvFirstName", "LineRefProvMiddleName",
     "LineRefProvNameSuffix", "LineRefProvID"},
    {9, "RF2L", true, "P3", "1", "LineRef2ndProvLastName", "LineRef2ndProvFirstName", "LineRef2ndProvMiddleName",
     "LineRef2ndProvNameSuffix", "LineRef2ndProvID"},
    {10, "ASTL", true, "DD", "1", "LineAsstSurgLastName", "LineAsstSurgFirstName", "LineAsstSurgMiddleName",
     "LineAsstSurgNameSuffix", "LineAsstSurgID"},
}};

}  // namespace

const std::array<RefIdGroupInfo, 13>& RefIdGroups() { return kRefIdGroups; }
const std::array<NameGroupInfo, 10>& NameGroups() { return kNameGroups; }

int FindRefIDGroupByType(std::string_view type) {
  for (const RefIdGroupInfo& g : kRefIdGroups)
    if (g.type == type) return g.number;
  return -1;
}
int FindRefIDGroupByTag(int tagGroup) {
  for (const RefIdGroupInfo& g : kRefIdGroups)
    if (g.tagGroup == tagGroup) return g.number;
  return -1;
}
int FindNameGroupByType(std::string_view type) {
  for (const NameGroupInfo& g : kNameGroups)
    if (g.type == type) return g.number;
  return -1;
}
int FindRefIDGroupByControl(std::string_view control) {
  if (control.empty()) return -1;
  for (const RefIdGroupInfo& g : kRefIdGroups)
    if (g.idEdit == control || g.qualifierEdit == control || g.payerIdEdit == control) return g.number;
  return -1;
}
const RefIdGroupInfo& RefIdGroup(int number) { return kRefIdGroups[static_cast<std::size_t>(number - 1)]; }
const NameGroupInfo& NameGroup(int number) { return kNameGroups[static_cast<std::size_t>(number - 1)]; }

}  // namespace claims::professional::recurring
