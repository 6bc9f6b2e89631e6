// The identifier rules of the professional providers, as tables of cases.
#include <gtest/gtest.h>

#include "libs/prepcore/npi_control.h"
#include "libs/profprepare/professional_options.h"
#include "libs/profprepare/provider_ids.h"

namespace profprepare {
namespace {

using prepcore::RecIdList;
using prepcore::TRecNameInfoRecord;

// Loads the default values of the professional option tables. The options come back by value, so a
// test that sets a switch, as TaxIdHyphens does, changes its own copy and leaves the other tests
// alone.
prepcore::PrepareOptions defaults() {
  prepcore::PrepareOptions options(ProfessionalOptionTables());
  options.SetPrepareOptionDefaults();
  return options;
}

// Gives the IDs the entry's own type as their owner and numbers them from 1 in the order given:
// the size is read before the push, so the first ID gets 0 + 1.
TRecNameInfoRecord entry(const char* type, std::initializer_list<std::pair<const char*, const char*>> ids) {
  TRecNameInfoRecord e;
  e.Type = type;
  for (const auto& [id, q] : ids) e.Ids.push_back({type, static_cast<int>(e.Ids.size()) + 1, id, q, ""});
  return e;
}

// The LOB decides, for some LOBs together with the intermediary code: VA gives 1H with 00951 and
// nothing with 00123, WCP gives 0B with 00820 and nothing without a code. The row with blanks
// around BS holds that they do not matter.
TEST(ProviderIds, DefaultQualifiers) {
  struct Case {
    const char* lob;
    const char* code;
    const char* expected;
  } cases[] = {{"VA", "00951", "1H"}, {"VA", "00123", ""},  {" BS ", "", "1B"}, {"HME", "", "1B"},
               {"MEB", "", "1C"},     {"MCD", "", "1D"},    {"TRI", "", "1H"},  {"COM", "", "G2"},
               {"DSC", "00820", "G2"}, {"WCP", "00820", "0B"}, {"WCP", "", ""}};
  for (const Case& c : cases) EXPECT_EQ(GetDefaultIdQualifier(c.lob, c.code), c.expected) << c.lob << " " << c.code;
}

// The shape of an ID can outrank the LOB: A12345, a letter and five digits, becomes 1G on a COM
// claim, although COM alone gives G2. Seven digits take the LOB's default, 1D for MCD, and fall
// back to 1G where the LOB has none. A qualifier already there stays, except 1G on the dental
// referring provider at level 1.
TEST(ProviderIds, FillDefaultIdQualifiers) {
  const prepcore::PrepareOptions options = defaults();
  struct Case {
    const char* name;
    const char* type;
    const char* id;
    const char* qualifier;
    const char* lob;
    const char* code;
    const char* format;
    int level;
    const char* expected;
  } cases[] = {
      {"UPIN pattern", "SUPL", "A12345", "", "COM", "", "100", 2, "1G"},
      {"seven digits on a Medicaid claim", "SUPL", "1234567", "", "MCD", "", "100", 2, "1D"},
      {"no default for the LOB", "SUPL", "1234567", "", "WC", "", "100", 2, "1G"},
      {"referring 00590 Blue Shield", "REFC", "1234567", "", "HMO", "00590", "100", 2, "1B"},
      {"referring 00870 Blue Shield", "REFL", "1234567", "", "BS", "00870", "100", 2, "N5"},
      {"referring DMA73 Medicaid", "REFC", "1234567", "", "MCD", "DMA73", "100", 2, "1D"},
      {"facility NCX14 Medicaid", "FACL", "1234567", "", "MCD", "NCX14", "100", 2, "1D"},
      {"purchased service 00760", "PSSL", "1234567", "", "BS", "00760", "100", 2, "1B"},
      {"dental referring at level 1: 1G becomes 1E", "REFC", "A12345", "1G", "COM", "", "200", 1, "1E"},
      {"dental referring at level 2 keeps 1G", "REFC", "A12345", "1G", "COM", "", "200", 2, "1G"},
      {"a qualifier stays", "SUPL", "A12345", "1D", "COM", "", "100", 2, "1D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdRuleContext ctx;
    ctx.Lob = c.lob;
    ctx.IntermediaryCode = c.code;
    ctx.ClaimFormatCode = c.format;
    ctx.Level = c.level;
    // The context keeps only a pointer, so the options must outlive it; they are made once before
    // the loop and shared by the rows as const.
    ctx.Options = &options;
    TRecNameInfoRecord e = entry(c.type, {{c.id, c.qualifier}});
    FillDefaultIdQualifiers(e, ctx);
    EXPECT_EQ(e.Ids[0].Qualifier, c.expected);
  }
}

// The qualifier picks the grouping: 24 and E split two and seven digits, 34 splits three, two and
// four. An ID that already has its hyphens comes back unchanged, and 1G is no tax ID qualifier, so
// its nine digits stay whole even with both options on.
TEST(ProviderIds, TaxIdHyphens) {
  prepcore::PrepareOptions options = defaults();
  EXPECT_EQ(FormatTaxIdSeparator("123456789", "24", options), "123456789") << "both options off by default";
  options.Set("Ansi_Force_Separator_Fed_Tax_EIN", true);
  options.Set("Ansi_Force_Separator_Fed_Tax_SSN", true);
  EXPECT_EQ(FormatTaxIdSeparator("123456789", "24", options), "12-3456789");
  EXPECT_EQ(FormatTaxIdSeparator("123456789", "E", options), "12-3456789");
  EXPECT_EQ(FormatTaxIdSeparator("123456789", "34", options), "123-45-6789");
  EXPECT_EQ(FormatTaxIdSeparator("123-45-6789", "34", options), "123-45-6789");
  EXPECT_EQ(FormatTaxIdSeparator("123456789", "1G", options), "123456789");
  EXPECT_EQ(FormatTaxIdSeparator("", "24", options), "");
}

// A role alone does not fix the loop: role 7 is 2310E at level 1, 2310D at level 2 of format 100
// and 2310E at level 2 of format 200. A combination without a loop, such as role 17 at level 2,
// gives an empty text.
TEST(ProviderIds, LoopIdsByRoleAndLevel) {
  struct Case {
    int role, level;
    const char* format;
    const char* expected;
  } cases[] = {{1, 1, "100", "2010AA"}, {6, 1, "100", "2310D"}, {6, 2, "100", "2310C"}, {7, 1, "100", "2310E"},
               {7, 2, "100", "2310D"},  {7, 2, "200", "2310E"}, {11, 2, "200", "2420D"}, {12, 2, "200", "2420C"},
               {12, 1, "200", "2420D"}, {16, 2, "100", "2420B"}, {17, 2, "100", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(GetAnsiLoopId(c.role, c.level, c.format), c.expected) << c.role << " " << c.level << " " << c.format;
}

// Shows a dropped ID as "-". The rules drop an ID by blanking its text and leave its element in
// the list, so the expected lists also check that nothing was removed or moved.
std::vector<std::string> remaining(const RecIdList& ids) {
  std::vector<std::string> out;
  for (const auto& r : ids) out.push_back(r.Id.empty() ? "-" : r.Id + "/" + r.Qualifier);
  return out;
}

TEST(ProviderIds, LegacyRulesWithAndWithoutAnNpiRule) {
  const prepcore::PrepareOptions options = defaults();
  prepcore::NpiReportingSwitches noRule;  // the defaults: secondary masks off
  prepcore::NpiReportingSwitches rule;
  rule.SecondaryMaskWithNpi = true;
  rule.TaxIdsAreLegacy = true;
  struct Case {
    const char* name;
    const prepcore::NpiReportingSwitches* switches;
    const char* code;
    const char* lob;
    std::vector<std::string> expected;
  } cases[] = {
      {"no rule: nothing dropped", &noRule, "", "COM", {"N1/XX", "U1/1G", "G1/G2", "T1/24"}},
      {"no rule, payer fix 00720 BS", &noRule, "00720", "BS", {"N1/XX", "U1/1G", "G1/G2", "T1/24"}},
      {"no rule, AVCMN: the first legacy becomes G2", &noRule, "AVCMN", "COM", {"N1/XX", "U1/G2", "G1/G2", "T1/24"}},
      {"rule: UPIN, payer qualifier, 5010 legacy and the tax ID dropped", &rule, "", "COM", {"N1/XX", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdRuleContext ctx;
    ctx.Lob = c.lob;
    ctx.IntermediaryCode = c.code;
    ctx.AnsiOutput = true;
    ctx.Level = 3;
    ctx.Options = &options;
    ctx.Switches = c.switches;
    ctx.PayerSlotLobs = {c.lob, "", ""};
    ctx.SubmissionSlot = 1;
    TRecNameInfoRecord e = entry("REFC", {{"N1", "XX"}, {"U1", "1G"}, {"G1", "G2"}, {"T1", "24"}});
    // This row needs a 1B to work on; its expected list has G1/G2, so the payer fix must turn the
    // qualifier back. The string_view makes == compare the text of the code, where two plain char
    // pointers would compare addresses.
    if (std::string_view(c.code) == "00720") e.Ids[2].Qualifier = "1B";
    ApplyLegacyIdRules("REFC", false, e.Ids, ctx);
    EXPECT_EQ(remaining(e.Ids), c.expected);
  }
}

TEST(ProviderIds, ProviderRulesOnMedicareAndFacilities) {
  const prepcore::PrepareOptions options = defaults();
  const prepcore::NpiReportingSwitches none;
  IdRuleContext ctx;
  ctx.Lob = "MCB";
  ctx.Options = &options;
  ctx.Switches = &none;
  RecIdList ids;
  // One list mixes four owners, so a single call has to judge an ID by its own owner. On this MCB
  // claim the 24 of FACC turns into TJ, the 34 of REFC and the SY of SUPL are blanked, and the XX
  // and 1G entries stay.
  for (const auto& [owner, id, q] : {std::tuple{"FACC", "F1", "XX"}, std::tuple{"FACC", "F2", "24"},
                                     std::tuple{"REFC", "R1", "XX"}, std::tuple{"REFC", "R2", "34"},
                                     std::tuple{"SUPL", "S1", "SY"}, std::tuple{"ORDL", "O1", "1G"}})
    ids.push_back({owner, 0, id, q, ""});
  ApplyProviderIdRules(ids, ctx);
  EXPECT_EQ(remaining(ids), (std::vector<std::string>{"F1/XX", "F2/TJ", "R1/XX", "-", "-", "O1/1G"}));
}

// Role 13 is asked before and after the flag is set on the same context, so the flag alone must
// make the difference. Role 4 is not primary even then, and a name type without a role gives 0.
TEST(ProviderIds, OrderingIsPrimaryOnlyUnderTheCmnRule) {
  const prepcore::PrepareOptions options = defaults();
  IdRuleContext ctx;
  ctx.Options = &options;
  EXPECT_FALSE(IsPrimaryRole(13, ctx));
  ctx.ClaimHasCmn = true;
  EXPECT_TRUE(IsPrimaryRole(13, ctx));
  EXPECT_TRUE(IsPrimaryRole(9, ctx));
  EXPECT_FALSE(IsPrimaryRole(4, ctx));
  EXPECT_EQ(RoleOfNameType("REFC"), 4);
  EXPECT_EQ(RoleOfNameType("ASTL"), 16);
  EXPECT_EQ(RoleOfNameType("MSCL"), 0);
}

}  // namespace
}  // namespace profprepare
