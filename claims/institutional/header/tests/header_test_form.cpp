/*
 * Builds the control table that the header tests run on: two pages with header fields, codes,
 * three payers, eight lines and two buttons. Single controls and the cells of repeating rows both
 * come from Edit, which chooses the kind of binding from the binding's prefix. In a row template #
 * stands for the row number, in the name as well as in the binding. The tests address controls by
 * the resulting names, such as PayerID2, so a changed stem here breaks them at run time, not at
 * compile time.
 */
#include "claims/institutional/header/tests/header_test_form.h"

#include "core/forms/control_tag.h"

namespace claims::institutional::header::testing {

using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::RowColumn;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;

// Makes one data control that goes on tabMain unless another parent is given. The binding goes to
// exactly one of two fields: C_PCN becomes a fieldName, while CP_PAYID(#) and CD_CODE(1),V become
// a linkedField. The fixture's open shows only controls with a fieldName from the header table, so
// the choice also decides what is filled at the start.
ControlSpec Edit(std::string name, int group, std::string binding, ControlClass cls = ControlClass::Edit,
                 int decimals = 0, std::string parent = "tabMain") {
  ControlSpec s{.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
                .tag = MakeControlTag(group, 0)};
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test. CD_CODE fails it because its second character is D, not an underscore.
  if (binding.rfind("C_", 0) == 0) {
    s.fieldName = std::move(binding);
  } else {
    s.linkedField = std::move(binding);
  }
  s.decimals = decimals;
  return s;
}

}  // namespace

ControlTable HeaderTestForm() {
  ControlTable t("frmHeaderTest");
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  t.add({.name = "tabMain", .cls = ControlClass::Page, .parent = "PageControl1", .caption = "Claim"});
  t.add({.name = "tabHomeHealth", .cls = ControlClass::Page, .parent = "PageControl1", .caption = "Home Health"});
  const char* header[][2] = {{"PCN", "C_PCN"},           {"TOB", "C_TOB"},           {"LOB", "C_LOB"},
                             {"PatLName", "C_PATLNAME"}, {"PatFName", "C_PATFNAME"}, {"PatMI", "C_PATINIT"},
                             {"PatSuffix", "C_PATGEN"},  {"PatAddr1", "C_PATADDR1"}, {"PatAddr2", "C_PATADDR2"},
                             {"PatCity", "C_PATCITY"},   {"PatState", "C_PATSTATE"}, {"PatZip", "C_PATZIP"},
                             {"PatCountry", "C_PATCNTRY"}, {"PatSex", "C_PATSEX"},   {"CobInd", "C_COBIND"},
                             {"AnsiHHTrig", "C_HHTRIGR"}};
  for (const auto& h : header) t.add(Edit(h[0], 0, h[1]));
  t.add(Edit("PatDOB", 0, "C_PATDOB", ControlClass::DateEdit));
  // Units carry one decimal and charges two, here and in the line rows below.
  t.add(Edit("TotalUnitsDays", 0, "C_TOTUNITS", ControlClass::NumEdit, 1));
  t.add(Edit("TotalTotChgs", 0, "C_TOTCHGS", ControlClass::NumEdit, 2));
  t.add(Edit("TotalNonCovChgs", 0, "C_TOTNCOV", ControlClass::NumEdit, 2));
  t.add(Edit("ValueCode1", 14, "CD_CODE(1),V"));
  t.add(Edit("ValueAmt1", 14, "CD_AMOUNT(1),V", ControlClass::NumEdit, 2));
  t.add(Edit("hhStartOfCare", 31, "C_SOC", ControlClass::DateEdit, 0, "tabHomeHealth"));
  t.add(Edit("hhPrognosis", 31, "C_PRGNOSIS", ControlClass::Edit, 0, "tabHomeHealth"));

  // All sixteen rows are given tag group 12 with no tagGroupStep, unlike the payer and line rows,
  // which step by one.
  t.addRows({.group = "Occurrence",
             .columns = {{.cell = Edit("OccCode#", 12, "CD_CODE(#),O")},
                         {.cell = Edit("OccDate#", 12, "CD_DATE(#),O", ControlClass::DateEdit)}},
             .count = 16});

  // Payers 1-3: main fields in groups 21-23, extended ones in 24-26.
  std::vector<RowColumn> payer;
  const char* main[][2] = {{"PayerID#", "CP_PAYID(#)"}, {"PayerName#", "CP_PAYNAME(#)"},
                           {"Provider#", "CP_PROVID(#)"}, {"PatRel#", "CP_PATREL(#)"},
                           {"InsLName#", "CP_LNAME(#)"}, {"InsFName#", "CP_FNAME(#)"},
                           {"InsInit#", "CP_INIT(#)"},   {"InsSuffix#", "CP_SUFX(#)"}};
  // The step of 1 gives each payer its own pair of groups: InsLName2 is in group 22 and
  // ExtInsCity2, from the extended list, in 25. The payer tests depend on this split between main
  // and extended fields.
  for (const auto& m : main) payer.push_back({.cell = Edit(m[0], 21, m[1]), .tagGroupStep = 1});
  // Some stems already end in a digit, so the row number follows it: ExtPayerAddr1# is
  // ExtPayerAddr11 for payer 1, and ExtAuthNo3# is ExtAuthNo33 for payer 3.
  const char* extended[][2] = {
      {"PayerLOB#", "CP_PAYLOB(#)"},       {"ProvNPI#", "CP_PROVNPI(#)"},       {"ExtProvSOF#", "CP_PROVSOF(#)"},
      {"ExtProvAcceptAssign#", "CP_PRVASSN(#)"}, {"ExtPayerAddr1#", "CP_PADDR1(#)"}, {"ExtPayerAddr2#", "CP_PADDR2(#)"},
      {"ExtPayerCity#", "CP_PCITY(#)"},    {"ExtPayerState#", "CP_PSTATE(#)"},  {"ExtPayerZip#", "CP_PZIP(#)"},
      {"ExtPayerSource#", "CP_PAYSRCE(#)"}, {"ExtICN#", "CP_ICNDCN(#)"},        {"ExtTreatAuth2#", "CP_TRAUTH2(#)"},
      {"ExtTreatAuth2Type#", "CP_TRAUTP2(#)"}, {"ExtTreatAuth3#", "CP_TRAUTH3(#)"},
      {"ExtTreatAuth3Type#", "CP_TRAUTP3(#)"}, {"ExtAuthNo1#", "CP_AUTHNO1(#)"}, {"ExtAuthNo2#", "CP_AUTHNO2(#)"},
      {"ExtAuthNo3#", "CP_AUTHNO3(#)"},    {"ExtInsSex#", "CP_SEX(#)"},         {"ExtInsAddr1#", "CP_IADDR1(#)"},
      {"ExtInsAddr2#", "CP_IADDR2(#)"},    {"ExtInsCity#", "CP_ICITY(#)"},      {"ExtInsState#", "CP_ISTATE(#)"},
      {"ExtInsZip#", "CP_IZIP(#)"},        {"ExtInsCountry#", "CP_ICNTRY(#)"}};
  for (const auto& e : extended) payer.push_back({.cell = Edit(e[0], 24, e[1]), .tagGroupStep = 1});
  payer.push_back({.cell = Edit("ProvRec#", 24, "CP_PROVREC(#)", ControlClass::NumEdit), .tagGroupStep = 1});
  payer.push_back({.cell = Edit("ExtInsDOB#", 24, "CP_DOB(#)", ControlClass::DateEdit), .tagGroupStep = 1});
  t.addRows({.group = "Payers", .columns = payer, .count = 3});

  // Eight rows with a step of 1 take tag groups 200 to 207.
  t.addRows({.group = "Lines",
             .columns = {{.cell = Edit("Revcd#", 200, "L_REVCD(#)"), .tagGroupStep = 1},
                         {.cell = Edit("ServDate#", 200, "L_SERVDATE(#)", ControlClass::DateEdit), .tagGroupStep = 1},
                         {.cell = Edit("ServDateThru#", 200, "L_SERVTHRU(#)", ControlClass::DateEdit),
                          .tagGroupStep = 1},
                         {.cell = Edit("Units#", 200, "L_UNITS(#)", ControlClass::NumEdit, 1), .tagGroupStep = 1},
                         {.cell = Edit("TotChgs#", 200, "L_TOTCHGS(#)", ControlClass::NumEdit, 2),
                          .tagGroupStep = 1}},
             .count = 8});
  // The payer tests move the focus here to act as a user who clicks Save straight from a payer
  // field.
  t.add({.name = "BtnSave", .cls = ControlClass::Button, .tabOrder = kNext, .caption = "&Save"});
  t.add({.name = "BtnRecalculate", .cls = ControlClass::Button, .tabOrder = kNext, .caption = "Rec&alculate"});
  return t;
}

}  // namespace claims::institutional::header::testing
