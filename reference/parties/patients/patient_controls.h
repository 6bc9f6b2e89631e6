// The bound controls of the patient form as data: each edit's component
// name, class, parent container, tab order, Tag and linked field, the pages
// and group boxes that hold them, and the six insured sets with the names
// their copy and propagation rules find edits by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace reference::parties::patients {

enum class EditClass { Edit, DateEdit, NumEdit, PhoneEdit, Memo };

struct PatientControl {
  std::string Name;         // component name and objectName
  EditClass Class = EditClass::Edit;
  std::string Parent;       // page, sub-page or group box
  int TabOrder = 0;         // within the parent
  std::uint32_t Tag = 0;    // group, lookup kind and flags
  std::string LinkedField;  // the PATIENT field (FieldName is the same)
  std::string Caption;      // the label beside it; empty: none
  bool Visible = true;      // hidden edits keep codes and record sequences
};

// The payer levels: 0 primary, 1 secondary, 2 tertiary.
struct InsuredLevel {
  const char* Word;            // "Pri": the part of the edit names
  const char* Name;            // "Primary"
  const char* OptionsGroup;    // "rgPriValid"
  const char* AltField;        // "PT_PRI_ALT"
};
const std::array<InsuredLevel, 3>& InsuredLevels();

// The six insured sets, numbered 1-6 as InsuredSetOfField numbers them:
// 1 PRI, 2 PRA, 3 SEC, 4 SEA, 5 TER, 6 TEA.
struct InsuredSet {
  int Number;
  int Level;                 // 0-2
  bool Alternate;
  const char* Prefix;        // "PRI": the fields are "PT_" + Prefix + "_" + suffix
  const char* Word;          // "Pri", "PriAlt": edits are "CB" + Word + ... and "CBPat" + Word + ...
  const char* Page;          // "tabPrimaryInsurer"
  const char* InsuredPage;   // "tabPrimaryInsured"
  const char* EmployerPage;  // "tabPrimaryEmployer"
  const char* SubPages;      // the sub-page control of the page
  const char* Caption;       // "Primary Insured (Prof)"; the main pages take theirs from the options
  const char* BirthWord;     // "Alt Primary": the set's birth date message
  std::int64_t PageWeight;   // the error weight of the page; the sub-pages add 100000 and 200000
};
const std::array<InsuredSet, 6>& InsuredSets();
// The set of a number 1-6; nullptr for anything else.
const InsuredSet* InsuredSetByNumber(int number);

// Every bound edit of the form, in component order.
const std::vector<PatientControl>& PatientControls();
const PatientControl* FindPatientControl(const std::string& name);

// The group boxes of the two patient pages.
inline constexpr const char* kGeneralGroups[] = {"grpPatientAddress", "grpPatientStatus"};
inline constexpr const char* kExtendedGroups[] = {"grpLegalRep", "grpProviderUB92", "grpProvider1500"};

// The patient edit whose value a "self" insured set takes, and the suffix of
// the insured edit ("CBPat" + set word + suffix) that takes it.
struct SelfCopy {
  const char* PatientEdit;
  const char* InsuredSuffix;
};
const std::vector<SelfCopy>& SelfCopies();
// The 23 patient edits of the General page whose changes flow into "self" sets.
const std::vector<std::string>& PatientInfoEdits();

// The error weight of a container: pages, sub-pages and group boxes, 9000000
// for any other.
std::int64_t ContainerWeight(const std::string& parent);

}  // namespace reference::parties::patients
