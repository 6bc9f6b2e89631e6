/*
 * Describes the edits of the patient form as data: name, class, parent container, table field,
 * caption, lookup tag and tab order. Build takes the patient's own edits from one table and
 * repeats a second table for each of the six insured sets, deriving names, fields and tags from
 * the set. PatientControls builds the list once, on first use, and FindPatientControl indexes that
 * same list by name. The copy list, the patient info list and the container weights refer to the
 * same control and container names, so a renamed edit or page must be changed there too. The
 * tables behind the accessors are not changed after they are built, so references and pointers to
 * them stay good.
 */
#include "reference/parties/patients/patient_controls.h"

#include <map>

namespace reference::parties::patients {

namespace {

// These two flags share the Tag word with the lookup kind and group, and sit far above the bits
// those use: kind 9 reaches only 9216. An edit can therefore carry both flags at once, as the
// retirement date does.
constexpr std::uint32_t kNoCenturyExpansion = 1u << 26;
constexpr std::uint32_t kFutureDateAllowed = 1u << 27;
// The kind sits above the low ten bits and the group within them, so a group must stay below 1024
// or it would run into the kind. Kind 5 with group 21 gives 5 * 1024 + 21 = 5141.
constexpr std::uint32_t LookupTag(int kind, int group) { return static_cast<std::uint32_t>(kind << 10 | group); }

// One edit of an insured set: the part after the set word, the field
// suffix, the class, where it sits (0 insurer page, 1 insured sub-page,
// 2 employer sub-page) and its caption.
struct SetEdit {
  // Build joins Prefix, the set's word and Suffix into the control name: "CBPat", "PriAlt" and
  // "DOB" give CBPatPriAltDOB, bound to PT_PRA_DOB.
  const char* Prefix;  // "CB" or "CBPat"
  const char* Suffix;
  // At most three characters: "PT_", the three-letter set prefix and "_" already take seven of the
  // ten that a DBF field name can hold.
  const char* Field;
  EditClass Class;
  // Used as an index into the page array in Build, so it must be 0, 1 or 2 and follow the order
  // there.
  int Where;
  const char* Caption;
  // The payer ID and payer name rows leave this at 0, since their tag depends on the set and is
  // worked out in Build.
  std::uint32_t Tag = 0;
  bool Visible = true;
};

// Payer ID and name carry their lookup kinds (5 and 6) with the set's group
// (set tags come from the set's level below).
const SetEdit kSetEdits[] = {
    {"CB", "PayerID", "PYI", EditClass::Edit, 0, "Payer ID"},
    {"CB", "Payer", "PY", EditClass::Edit, 0, "Payer Name"},
    {"CB", "LOB", "LOB", EditClass::Edit, 0, "LOB"},
    {"CB", "GroupName", "GR", EditClass::Edit, 0, "Group Name"},
    {"CB", "GroupNum", "GRN", EditClass::Edit, 0, "Group Number"},
    {"CB", "ClaimOffice", "CLM", EditClass::Edit, 0, "Claim Office"},
    {"CB", "Typ", "TYP", EditClass::Edit, 0, "", 0, false},
    {"CBPat", "RelIns", "REL", EditClass::Edit, 1, "Relationship"},
    {"CBPat", "LN", "LN", EditClass::Edit, 1, "Last Name"},
    {"CBPat", "FN", "FN", EditClass::Edit, 1, "First Name"},
    {"CBPat", "MI", "MI", EditClass::Edit, 1, "Middle"},
    {"CBPat", "Gen", "GEN", EditClass::Edit, 1, "Generation"},
    {"CBPat", "InsID", "SUB", EditClass::Edit, 1, "Insured ID"},
    {"CBPat", "Address", "ADD", EditClass::Edit, 1, "Address"},
    {"CBPat", "Address2", "AD2", EditClass::Edit, 1, ""},
    {"CBPat", "City", "CTY", EditClass::Edit, 1, "City"},
    {"CBPat", "State", "ST", EditClass::Edit, 1, "State"},
    {"CBPat", "Zip", "ZIP", EditClass::Edit, 1, "Zip"},
    {"CBPat", "Country", "COU", EditClass::Edit, 1, "Country"},
    {"CBPat", "Phone", "PHO", EditClass::PhoneEdit, 1, "Phone"},
    {"CBPat", "Sex", "SEX", EditClass::Edit, 1, "Sex"},
    {"CBPat", "DOB", "DOB", EditClass::DateEdit, 1, "Birth Date", kNoCenturyExpansion},
    {"CBPat", "AssignBen", "AOB", EditClass::Edit, 1, "Assignment Of Benefits"},
    {"CBPat", "RelInfo", "RI", EditClass::Edit, 1, "Release Of Info"},
    {"CBPat", "ROIDate", "RID", EditClass::DateEdit, 1, "Release Date"},
    {"CBPat", "EmpName", "ENM", EditClass::Edit, 2, "Employer Name"},
    {"CBPat", "Employ", "ESC", EditClass::Edit, 2, "Employment Status"},
    {"CBPat", "RetDate", "RET", EditClass::DateEdit, 2, "Retirement Date", kNoCenturyExpansion | kFutureDateAllowed},
};

// An edit that exists once, so its name, field and parent are written out in full. Tab order is
// not stored here; Build derives it from the position of the row.
struct Plain {
  const char* Name;
  const char* Field;
  EditClass Class;
  const char* Parent;
  const char* Caption;
  std::uint32_t Tag = 0;
  bool Visible = true;
};

// Row order is tab order within each parent: CBLastName gets 0 and CBFirstName 1 on tabGeneral,
// while CBAddress starts again at 0 in its own group. A row inserted in the middle moves the later
// edits of that parent. Hidden rows, such as the provider record sequences, take a number as well.
const Plain kPatientEdits[] = {
    {"CBLastName", "PT_L_NAME", EditClass::Edit, "tabGeneral", "Last Name"},
    {"CBFirstName", "PT_F_NAME", EditClass::Edit, "tabGeneral", "First Name"},
    {"CBMiddleInit", "PT_MID_INT", EditClass::Edit, "tabGeneral", "Middle"},
    {"CBGeneration", "PT_GEN", EditClass::Edit, "tabGeneral", "Generation"},
    {"CBPCN", "PT_PCN", EditClass::Edit, "tabGeneral", "Patient Control No."},
    {"CBNotes", "PT_NOTES", EditClass::Memo, "tabGeneral", "Notes"},
    {"CBAddress", "PT_ADDR1", EditClass::Edit, "grpPatientAddress", "Address"},
    {"CBAddress2", "PT_ADDR2", EditClass::Edit, "grpPatientAddress", ""},
    {"CBCity", "PT_CITY", EditClass::Edit, "grpPatientAddress", "City"},
    {"CBState", "PT_STATE", EditClass::Edit, "grpPatientAddress", "State"},
    {"CBZip", "PT_ZIP", EditClass::Edit, "grpPatientAddress", "Zip"},
    {"CBCountry", "PT_COUNTRY", EditClass::Edit, "grpPatientAddress", "Country"},
    {"CBPhone", "PT_PHONE", EditClass::PhoneEdit, "grpPatientAddress", "Phone"},
    {"CBSex", "PT_SEX", EditClass::Edit, "grpPatientStatus", "Sex"},
    {"CBMarital", "PT_MARITAL", EditClass::Edit, "grpPatientStatus", "Marital Status"},
    {"CBStudent", "PT_STUDENT", EditClass::Edit, "grpPatientStatus", "Student Status"},
    {"CBEmploy", "PT_ESTAT", EditClass::Edit, "grpPatientStatus", "Employment Status"},
    {"CBDischarge", "PT_DIS_ST", EditClass::Edit, "grpPatientStatus", "Discharge Status"},
    {"CBDeath", "PT_DEATH", EditClass::Edit, "grpPatientStatus", "Death Indicator"},
    {"CBDOB", "PT_DOB", EditClass::DateEdit, "grpPatientStatus", "Birth Date", kNoCenturyExpansion},
    {"CBDOD", "PT_DOD", EditClass::DateEdit, "grpPatientStatus", "Date Of Death"},
    {"CBActive", "PT_FLAG", EditClass::Edit, "grpPatientStatus", "Active"},
    {"CBSignOn", "PT_SIGN_ON", EditClass::Edit, "grpPatientStatus", "Signature On File (Inst)"},
    {"CBSign15", "PT_SIGN_15", EditClass::Edit, "grpPatientStatus", "Signature Source (Prof)"},
    {"CBRelInfo", "PT_ROI_IND", EditClass::Edit, "grpPatientStatus", "Release Of Info"},
    {"CBROIDate", "PT_ROI_DT", EditClass::DateEdit, "grpPatientStatus", "Release Date"},
    {"CBCBSA", "PT_CBSA", EditClass::Edit, "grpPatientStatus", "CBSA"},
    {"LegalLastName", "PT_RPLNAME", EditClass::Edit, "grpLegalRep", "Last Name"},
    {"LegalFirstName", "PT_RPFNAME", EditClass::Edit, "grpLegalRep", "First Name"},
    {"LegalMI", "PT_RPMI", EditClass::Edit, "grpLegalRep", "Middle"},
    {"LegalAddress", "PT_RPADD1", EditClass::Edit, "grpLegalRep", "Address"},
    {"LegalAddress2", "PT_RPADD2", EditClass::Edit, "grpLegalRep", ""},
    {"LegalCity", "PT_RPCITY", EditClass::Edit, "grpLegalRep", "City/ST/Zip"},
    {"LegalState", "PT_RPST", EditClass::Edit, "grpLegalRep", ""},
    {"LegalZip", "PT_RPZIP", EditClass::Edit, "grpLegalRep", ""},
    {"LegalCountry", "PT_RPCNTRY", EditClass::Edit, "grpLegalRep", "Country"},
    {"LegalPhone", "PT_RPPHONE", EditClass::PhoneEdit, "grpLegalRep", "Phone"},
    {"PrimaryProviderID", "PT_PRVUB92", EditClass::Edit, "grpProviderUB92", "Provider ID", LookupTag(9, 0)},
    {"PrimaryProviderRecSeq", "PT_PSQUB92", EditClass::NumEdit, "grpProviderUB92", "", 0, false},
    {"BillProviderID", "PT_BLPRV15", EditClass::Edit, "grpProvider1500", "Billing Provider ID", LookupTag(9, 0)},
    {"RendProviderID", "PT_RNPRV15", EditClass::Edit, "grpProvider1500", "Rendering Provider ID", LookupTag(9, 0)},
    {"BillProviderRecSeq", "PT_BLPSQ15", EditClass::NumEdit, "grpProvider1500", "", 0, false},
    {"RendProviderRecSeq", "PT_RNPSQ15", EditClass::NumEdit, "grpProvider1500", "", 0, false},
    {"BillProviderType", "PT_BLPRVTY", EditClass::Edit, "grpProvider1500", "", 0, false},
};

// Adds the patient's own edits first, then the edits of each insured set in the order of
// InsuredSets. Each edit passes through add, so tab numbers follow the order of the calls.
std::vector<PatientControl> Build() {
  std::vector<PatientControl> out;
  // The next free tab number for each parent. Indexing with a new parent creates its counter at 0,
  // so containers need not be listed beforehand.
  std::map<std::string, int> tabs;
  const auto add = [&](PatientControl c) {
    c.TabOrder = tabs[c.Parent]++;
    out.push_back(std::move(c));
  };
  for (const Plain& p : kPatientEdits)
    add({p.Name, p.Class, p.Parent, 0, p.Tag, p.Field, p.Caption, p.Visible});
  // Each set has its own three pages, so the same edit table can be repeated for it without names
  // or tab numbers colliding.
  for (const InsuredSet& s : InsuredSets()) {
    const char* where[] = {s.Page, s.InsuredPage, s.EmployerPage};
    const std::string field = std::string("PT_") + s.Prefix + "_";
    for (const SetEdit& e : kSetEdits) {
      // A copy, because the table row is shared by all six sets while the payer tags differ from
      // set to set.
      std::uint32_t tag = e.Tag;
      // Groups run by level, the main sets first: 21-23, then 24-26.
      const int group = 21 + s.Level + (s.Alternate ? 3 : 0);
      // Converted to std::string so that the text is compared and not the pointers; the comparison
      // covers the whole suffix, so "Payer" below does not also match "PayerID". For the alternate
      // secondary set the group is 21 + 1 + 3 = 25, which makes this tag 5145 and the payer name's
      // 6169.
      if (std::string(e.Suffix) == "PayerID") tag = LookupTag(5, group);
      if (std::string(e.Suffix) == "Payer") tag = LookupTag(6, group);
      add({std::string(e.Prefix) + s.Word + e.Suffix, e.Class, where[e.Where], 0, tag, field + e.Field, e.Caption,
           e.Visible});
    }
    // The option field belongs to the level, not to a set, so it is added once, with the main set:
    // CBPriInsOption is bound to PT_PRI_ALT. It comes after the set's other edits and so takes the
    // last tab number on the insurer page, 7 after the seven edits numbered 0 to 6.
    if (!s.Alternate)
      add({std::string("CB") + s.Word + "InsOption", EditClass::Edit, s.Page, 0, 0,
           InsuredLevels()[static_cast<std::size_t>(s.Level)].AltField, "", false});
  }
  return out;
}

}  // namespace

// Indexed by InsuredSet's Level, so the order must stay primary, secondary, tertiary. Build uses
// it while filling its own list; as a function-local static it is ready at that first call,
// whichever source file makes it.
const std::array<InsuredLevel, 3>& InsuredLevels() {
  static const std::array<InsuredLevel, 3> levels = {{
      {"Pri", "Primary", "rgPriValid", "PT_PRI_ALT"},
      {"Sec", "Secondary", "rgSecValid", "PT_SEC_ALT"},
      {"Ter", "Tertiary", "rgTerValid", "PT_TER_ALT"},
  }};
  return levels;
}

// Sets are numbered from 1 in array order, each main set directly followed by its alternate;
// InsuredSetByNumber relies on number and position staying in step. The last value is the page
// weight. An alternate lies 300000 above its main set, which leaves room for the two sub-pages
// that ContainerWeight places 100000 and 200000 above a page.
const std::array<InsuredSet, 6>& InsuredSets() {
  static const std::array<InsuredSet, 6> sets = {{
      {1, 0, false, "PRI", "Pri", "tabPrimaryInsurer", "tabPrimaryInsured", "tabPrimaryEmployer", "pcPrimary",
       "Primary Insured", "Primary", 2000000},
      {2, 0, true, "PRA", "PriAlt", "tabPrimaryInsurerAlt", "tabPrimaryInsuredAlt", "tabPrimaryEmployerAlt",
       "pcPrimaryAlt", "Primary Insured (Prof)", "Alt Primary", 2300000},
      {3, 1, false, "SEC", "Sec", "tabSecondaryInsurer", "tabSecondaryInsured", "tabSecondaryEmployer", "pcSecondary",
       "Secondary Insured", "Secondary", 3000000},
      {4, 1, true, "SEA", "SecAlt", "tabSecondaryInsurerAlt", "tabSecondaryInsuredAlt", "tabSecondaryEmployerAlt",
       "pcSecondaryAlt", "Secondary Insured (Prof)", "Alt Secondary", 3300000},
      {5, 2, false, "TER", "Ter", "tabTertiaryInsurer", "tabTertiaryInsured", "tabTertiaryEmployer", "pcTertiary",
       "Tertiary Insured", "Tertiary", 4000000},
      {6, 2, true, "TEA", "TerAlt", "tabTertiaryInsurerAlt", "tabTertiaryInsuredAlt", "tabTertiaryEmployerAlt",
       "pcTertiaryAlt", "Tertiary Insured (Prof)", "Alt Tertiary", 4300000},
  }};
  return sets;
}

// Numbers outside 1 to 6 give nullptr, so a caller must test the result unless it knows the number
// is in range. Number 4 is element 3, the alternate secondary set.
const InsuredSet* InsuredSetByNumber(int number) {
  return number >= 1 && number <= 6 ? &InsuredSets()[static_cast<std::size_t>(number - 1)] : nullptr;
}

// The list is built on the first call and stays constant afterwards. FindPatientControl hands out
// pointers into it, so it must not become a list that can grow or be rebuilt.
const std::vector<PatientControl>& PatientControls() {
  static const std::vector<PatientControl> controls = Build();
  return controls;
}

// Names are matched exactly, including case, and an unknown name gives nullptr. The index is
// filled once from PatientControls; if two controls shared a name, the later one would be
// returned.
const PatientControl* FindPatientControl(const std::string& name) {
  static const std::map<std::string, const PatientControl*> byName = [] {
    std::map<std::string, const PatientControl*> m;
    // c has to be a reference: with a copy, the stored address would point at a loop variable that
    // is gone after each round.
    for (const PatientControl& c : PatientControls()) m[c.Name] = &c;
    return m;
  }();
  const auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

// The left side is a full control name, the right side only the suffix of a "CBPat" row in
// kSetEdits, so one pair serves all six sets: CBDOB with "DOB" corresponds to CBPatPriDOB in the
// primary set and CBPatSecAltDOB in the alternate secondary. Employ is the one suffix here that
// lies on the employer sub-page.
const std::vector<SelfCopy>& SelfCopies() {
  static const std::vector<SelfCopy> copies = {
      {"CBLastName", "LN"},     {"CBFirstName", "FN"},   {"CBMiddleInit", "MI"}, {"CBGeneration", "Gen"},
      {"CBAddress", "Address"}, {"CBAddress2", "Address2"}, {"CBCity", "City"},  {"CBState", "State"},
      {"CBZip", "Zip"},         {"CBCountry", "Country"}, {"CBPhone", "Phone"},  {"CBSex", "Sex"},
      {"CBDOB", "DOB"},         {"CBEmploy", "Employ"},  {"CBRelInfo", "RelInfo"}, {"CBROIDate", "ROIDate"},
  };
  return copies;
}

// Names from kPatientEdits. Of the general, address and status edits it leaves out CBPCN, CBNotes,
// CBActive and CBCBSA; the legal representative and provider edits are not in it either. The
// patient side of each SelfCopies pair is included.
const std::vector<std::string>& PatientInfoEdits() {
  static const std::vector<std::string> edits = {
      "CBLastName", "CBFirstName", "CBMiddleInit", "CBGeneration", "CBAddress", "CBAddress2",
      "CBCity",     "CBState",     "CBZip",        "CBCountry",    "CBPhone",   "CBSex",
      "CBMarital",  "CBStudent",   "CBEmploy",     "CBDischarge",  "CBDeath",   "CBDOB",
      "CBDOD",      "CBSignOn",    "CBSign15",     "CBRelInfo",    "CBROIDate"};
  return edits;
}

// Gives each container a number that places it among the others: the general tab and its groups
// lie below 2000000, and the insured pages follow by level. The insured pages are derived from
// InsuredSets, so a changed page name or weight there carries over.
std::int64_t ContainerWeight(const std::string& parent) {
  static const std::map<std::string, std::int64_t> weights = [] {
    std::map<std::string, std::int64_t> m = {{"tabGeneral", 1000000},      {"grpPatientAddress", 1100000},
                                             {"grpPatientStatus", 1200000}, {"grpLegalRep", 1500000},
                                             {"grpProviderUB92", 1510000},  {"grpProvider1500", 1520000}};
    // For the alternate secondary set, weight 3300000, the insurer page gets 3300000, the insured
    // sub-page 3400000 and the employer sub-page 3500000, still below the tertiary pages at
    // 4000000.
    for (const InsuredSet& s : InsuredSets()) {
      m[s.Page] = s.PageWeight;
      m[s.InsuredPage] = s.PageWeight + 100000;
      m[s.EmployerPage] = s.PageWeight + 200000;
    }
    return m;
  }();
  const auto it = weights.find(parent);
  // An unknown container gets a weight above all the known ones, whose highest is 4300000 + 200000
  // = 4500000, so it ranks last and raises no error.
  return it == weights.end() ? 9000000 : it->second;
}

}  // namespace reference::parties::patients
