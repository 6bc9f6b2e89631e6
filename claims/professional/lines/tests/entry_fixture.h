// A small professional form for the line, lookup and provider handlers: the
// controls they read and write, a headless view over it, the form context,
// the ports over a real claim document, and reference reads answered from
// small in-memory tables.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/headless_form_view.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/lines/entry_ports.h"
#include "core/forms/control_tag.h"

namespace claims::professional::lines::testing_support {

using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;

// Builds the control table that the view and the ports share. Each page is added after the page
// control that holds it, and edits follow in the sequence the user tabs through, since they take
// the next free tab order. The names and linked fields matter to the tests: they find controls by
// name and check what lands in the claim by field.
inline ControlTable EntryControls() {
  using core::forms::MakeControlTag;
  using framework::hrEnter;
  using framework::hrExit;
  ControlTable t("TfrmClaimEntry1500");
  // A marker and not a real position: it asks the table for the next free place, so inserting an
  // add() between two others shifts the tab sequence of what follows.
  const int next = ControlTable::kNextTabOrder;
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  t.add({.name = "tabPatient", .cls = ControlClass::Page, .parent = "PageControl1"});
  t.add({.name = "tabLines", .cls = ControlClass::Page, .parent = "PageControl1"});
  t.add({.name = "tabExtPatient2", .cls = ControlClass::Page, .parent = "PageControl1"});
  t.add({.name = "PageControlLines", .cls = ControlClass::PageControl, .parent = "tabLines"});
  t.add({.name = "tabLineDetail", .cls = ControlClass::Page, .parent = "PageControlLines"});
  t.add({.name = "tabLineDetailExt", .cls = ControlClass::Page, .parent = "PageControlLines"});
  // Adds one claim-level edit bound by fieldName. The two provider ID boxes get kind 9 whatever
  // tag the caller passes, the same kind the RendPhys cells carry.
  auto header = [&](const std::string& name, const std::string& field, const std::string& page = "tabPatient",
                    std::uint32_t tag = 0) {
    if (name == "BillProviderID" || name == "PhysPinNo") tag = MakeControlTag(0, 9);
    t.add({.name = name, .cls = ControlClass::Edit, .parent = page, .tabOrder = next, .tag = tag, .fieldName = field});
  };
  header("PCN", "C_PCN", "tabPatient", MakeControlTag(0, 1));
  header("LOB", "C_LOB");
  // Each entry is "control:field" and is split at its first colon, so "FedTaxID:C_FEDTAXID"
  // becomes a control FedTaxID bound to C_FEDTAXID. An entry without a colon would use the whole
  // text for both parts.
  for (const char* f : {"BillProviderID:C_BILLPROV", "BillProviderRecSeq:C_BILLSEQ", "BillProviderType:C_BILLTYPE",
                        "BillProviderPayerID:C_BILLPAY", "BillProviderGroupNum:C_BILLGPNO",
                        "BillProviderNPI:C_BILLNPI", "PhysPinNo:C_PIN_PROV", "PinProvRecSeq:C_PINPRSEQ",
                        "PinProvType:C_PINTYPE", "PhysGrpNo:C_GRP_PROV", "FedTaxID:C_FEDTAXID",
                        "FedTaxIDType:C_FEDTAXTP", "AcceptAssign:C_PRVASSN", "DentalInd:C_DENTAL",
                        "ProviderSOF:C_PRVSIGI", "ProviderSigDate:C_PRVSIGD", "DiagVS:C_DIAGVS",
                        "OtherIns:C_OTHINS"}) {
    const std::string s = f;
    header(s.substr(0, s.find(':')), s.substr(s.find(':') + 1));
  }
  // The payers differ only by their number. Payer 2 gets tag group 22, and its control PayerID2
  // links to CP_PAYID(2), so the index in the linked field must stay equal to the digit in the
  // name.
  for (int p = 1; p <= 3; ++p) {
    const std::string n = std::to_string(p);
    const int group = 20 + p;
    t.add({.name = "PayerID" + n, .cls = ControlClass::Edit, .parent = "tabPatient", .tabOrder = next,
           .tag = MakeControlTag(group, 5), .linkedField = "CP_PAYID(" + n + ")"});
    t.add({.name = "PayerLOB" + n, .cls = ControlClass::Edit, .parent = "tabPatient", .tabOrder = next,
           .tag = MakeControlTag(group, 0), .linkedField = "CP_PAYLOB(" + n + ")"});
    t.add({.name = "PayerName" + n, .cls = ControlClass::Edit, .parent = "tabPatient", .tabOrder = next,
           .tag = MakeControlTag(group, 6), .linkedField = "CP_PAYNAME(" + n + ")", .length = 30});
    // These payer fields all take kind 0; only the payer ID and the payer name above have kinds of
    // their own, 5 and 6.
    for (const char* f : {"ExtPayerAddr1:CP_PADDR1", "ExtPayerAddr2:CP_PADDR2", "ExtPayerCity:CP_PCITY",
                          "ExtPayerState:CP_PSTATE", "ExtPayerZip:CP_PZIP", "ExtPayerSource:CP_PAYSRC",
                          "InsuranceType:CP_INSTYP", "InsID:CP_INSID", "InsLName:CP_LNAME", "PayerLocal1:CP_LOCAL1"}) {
      const std::string s = f;
      t.add({.name = s.substr(0, s.find(':')) + n, .cls = ControlClass::Edit, .parent = "tabPatient",
             .tabOrder = next, .tag = MakeControlTag(group, 0),
             .linkedField = s.substr(s.find(':') + 1) + "(" + n + ")"});
    }
  }
  // Codes 1 to 8 sit beside the service lines, while 9 to 12 sit on tabExtPatient2, so a test that
  // focuses DiagCode9 has to show that page first.
  for (int d = 1; d <= 12; ++d) {
    const std::string n = std::to_string(d);
    t.add({.name = "DiagCode" + n, .cls = ControlClass::Edit, .parent = d <= 8 ? "tabLineDetail" : "tabExtPatient2",
           .tabOrder = next, .tag = MakeControlTag(0, 15), .linkedField = "C_DIAG" + n, .fieldName = "C_DIAG" + n,
           .length = 7, .textCase = framework::TextCase::Upper});
  }
  // Describes one column of the line grid. The "#" in the control name and in the linked field
  // stands for the row number: "Mod1#" gives Mod11 in row 1, linked to L_MOD1(1). Enter and exit
  // are both switched on because the line handlers do their work at those two moments.
  auto cell = [&](const std::string& name, const std::string& field, ControlClass cls, int kind = 0,
                  int decimals = 0) {
    return framework::RowColumn{.cell = {.name = name + "#", .cls = cls, .parent = "tabLineDetail", .tabOrder = next,
                                         .tag = MakeControlTag(200, kind), .linkedField = field + "(#)",
                                         .decimals = decimals, .handlers = hrEnter | hrExit},
                                .tagGroupStep = 1};
  };
  // Six rows are shown at a time, which the scrolling tests depend on: a page step is six lines,
  // and leaving row 6 moves the top by one. The column order is also the order of tabbing within a
  // row, from ServDateFrom to RendPhys and its sequence.
  t.addRows({.group = "Lines",
             .columns = {cell("ServDateFrom", "L_FROM", ControlClass::DateEdit),
                         cell("ServDateThru", "L_TO", ControlClass::DateEdit),
                         cell("PosCode", "L_POS", ControlClass::Edit, 31),
                         cell("ProcCode", "L_HCPCS", ControlClass::Edit, 13),
                         cell("Mod1", "L_MOD1", ControlClass::Edit, 19), cell("Mod2", "L_MOD2", ControlClass::Edit, 19),
                         cell("Diagnosis", "L_DIAG", ControlClass::Edit),
                         cell("Charges", "L_CHARGES", ControlClass::NumEdit, 0, 2),
                         cell("Units", "L_UNITS", ControlClass::NumEdit, 0, 2),
                         cell("LineAT", "L_ATT_NAR", ControlClass::Edit),
                         cell("RendPhys", "L_RENDER", ControlClass::Edit, 9),
                         cell("RendRecSeq", "L_RENDSEQ", ControlClass::NumEdit)},
             .count = 6});
  // The extended page has a single set of controls with no row number in name or link. They belong
  // to whichever line is current, so a test sets doc->currentLine before it types into them.
  t.add({.name = "PurSvc", .cls = ControlClass::Edit, .parent = "tabLineDetailExt", .tabOrder = next,
         .linkedField = "L_PURSVC"});
  t.add({.name = "HospiceEmployed", .cls = ControlClass::Edit, .parent = "tabLineDetailExt", .tabOrder = next,
         .linkedField = "LA_HOSPICE"});
  t.add({.name = "Mod3", .cls = ControlClass::Edit, .parent = "tabLineDetailExt", .tabOrder = next,
         .tag = MakeControlTag(0, 19), .linkedField = "L_MOD3"});
  t.add({.name = "LineLocalField1", .cls = ControlClass::Edit, .parent = "tabLineDetailExt", .tabOrder = next,
         .linkedField = "L_LOCAL1"});
  // Has no linked field, so it can take the focus without touching the claim. Tests move here to
  // make the control they leave run its exit.
  t.add({.name = "BtnSave", .cls = ControlClass::Button, .tabOrder = next});
  return t;
}

// Makes a charges master row. A row without a payer serves as the general price of its LOB, and
// one without an LOB as well is the last resort. Found and Unique are left alone here because the
// read sets them on the copy it returns.
inline TChgMastSelection ChargeEntry(const std::string& code, const std::string& lob, double charge,
                                     const std::string& payer = "") {
  TChgMastSelection e;
  e.Code = code;
  e.LOB = lob;
  e.PayerID = payer;
  e.Charge = charge;
  return e;
}
// Makes a provider row. The group comes before the payer in the arguments, and a row left without
// a payer still matches an ask that insists on the payer, provided that the ask's payer is empty
// too.
inline TProvider1500Selection Provider(std::int32_t seq, const std::string& type, const std::string& id,
                                       const std::string& lob, const std::string& group = "",
                                       const std::string& payer = "") {
  TProvider1500Selection p;
  p.RecSeq = seq;
  p.ProviderType = type;
  p.ProviderID = id;
  p.LOB = lob;
  p.GroupNumber = group;
  p.PayerID = payer;
  return p;
}

// Reference rows the stubbed reads answer from, and what they were asked.
struct ReferenceFiles {
  std::vector<TProvider1500Selection> providers;
  std::vector<TChgMastSelection> chargesMaster;  // Code, LOB, PayerID, Charge
  std::vector<std::pair<int, std::string>> icd;  // version, code
  std::vector<TPayerSelection> payers;
  // Every ask is kept in call order, hits and misses alike, so tests can check which options the
  // handlers passed and not just what came back.
  std::vector<TProvider1500RetrievalOptions> providerAsks;
  std::vector<std::string> chargesMasterAsks;  // "code|lob|payer"
  std::vector<std::string> icdAsks;            // "version:code"

  // The provider rule of the reference routine in small: by record
  // sequence, else every row matching the given parts.
  bool Provider(const TProvider1500RetrievalOptions& o, TProvider1500Selection& out) {
    // Recorded before the search, so an ask that finds nothing still shows up.
    providerAsks.push_back(o);
    out = {};
    int hits = 0;
    for (const TProvider1500Selection& p : providers) {
      bool match;
      // A record sequence decides alone; the LOB, type, group and other parts of the ask are then
      // ignored.
      if (o.RecSeq != 0) {
        match = p.RecSeq == o.RecSeq;
      } else {
        // An empty part of the ask matches any row. The payer is the exception: with MatchPayer
        // set, an empty payer matches only rows whose own payer is empty.
        match = (o.LOB.empty() || p.LOB == o.LOB) && (o.ProviderType.empty() || p.ProviderType == o.ProviderType) &&
                (o.ProviderID.empty() || p.ProviderID == o.ProviderID) &&
                ((o.PayerID.empty() && !o.MatchPayer) || p.PayerID == o.PayerID) &&
                (o.GroupNumber.empty() || p.GroupNumber == o.GroupNumber);
      }
      if (!match) continue;
      // The first match is kept and later ones are only counted.
      if (hits++ == 0) out = p;
    }
    // The result has three outcomes. No match returns false; one match returns true with Found
    // set; several return true with Found false and the first row in out. Rows 8 and 9 for the
    // same ID "R2" give hits = 2, which callers read as ambiguous. Found is set after the copy
    // because copying a row would overwrite it.
    out.Found = hits == 1;
    return hits > 0;
  }
  bool ChargesMaster(const std::string& code, const std::string& lob, const std::string& payer,
                     TChgMastSelection& out) {
    // Logged once per call with the payer as asked, not once for each of the fallback keys tried
    // below.
    chargesMasterAsks.push_back(code + "|" + lob + "|" + payer);
    out = {};
    // Tries keys from the most specific to the most general: LOB with payer, LOB without payer,
    // then neither. The key loop is the outer one, so a payer's own price wins even if a general
    // row stands earlier in the table.
    for (const auto& [l, p] : {std::pair{lob, payer}, std::pair{lob, std::string()}, std::pair{std::string(), std::string()}})
      for (const TChgMastSelection& e : chargesMaster)
        if (e.Code == code && e.LOB == l && e.PayerID == p) {
          out = e;
          out.Found = true;
          out.Unique = true;
          return true;
        }
    // Reached only when no key fitted, so a row with this code belongs to another LOB or payer.
    // With 99213 held only for BCB, an ask for MCR returns false but sets HasOtherEntries, which
    // separates "priced elsewhere" from "unknown code".
    for (const TChgMastSelection& e : chargesMaster)
      if (e.Code == code) out.HasOtherEntries = true;
    return false;
  }
  bool Icd(const TICDSelectionOptions& o, const std::string& code) {
    icdAsks.push_back(std::to_string(o.Version) + ":" + code);
    // Version and code must both agree, so a code listed under one version is not found under
    // another.
    for (const auto& [v, c] : icd)
      if (v == o.Version && c == code) return true;
    return false;
  }
};

// Base for handler tests. It owns the form pieces and the tables behind the reads; the handlers
// under test are created by the derived fixture once SetUp has built the ports.
class EntryTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    // The base goes first because buildForm uses the document it prepares.
    DocumentTest::SetUp();
    buildForm();
  }
  // The view, context and ports over the table as it is now (a test that
  // adds controls builds them again).
  void buildForm() {
    // Dependents are released before what they refer to: the ports use the context, and the
    // context uses the view that is replaced next.
    ports.reset();
    context.reset();
    view = std::make_unique<framework::HeadlessFormView>(table);
    context = std::make_unique<framework::ClaimFormContext>(*view, guards, doc->gate);
    ports = std::make_unique<EntryPorts>(*context, table, *doc, settings);
    // The stubs look into files at the time of the call, so a test may fill the tables after the
    // form is built.
    ports->reads.retrieveProvider = [this](const auto& o, auto& p) { return files.Provider(o, p); };
    ports->reads.retrieveChargesMaster = [this](const auto& c, const auto& l, const auto& p, auto& e) {
      return files.ChargesMaster(c, l, p, e);
    };
    ports->reads.findIcdCode = [this](const auto& o, const auto& c) { return files.Icd(o, c); };
    ports->reads.retrievePayer = [this](const std::string& id, const std::string& lob, TPayerSelection& out) {
      // The first row with this ID wins, and an empty LOB accepts any row. A miss clears out, so
      // nothing from an earlier read remains in it.
      for (const TPayerSelection& p : files.payers)
        if (p.PayerID == id && (lob.empty() || p.LOB == lob)) {
          out = p;
          out.Found = true;
          return true;
        }
      out = {};
      return false;
    };
    // Notes which control was validated and then stores its value, so a test can check both that
    // an exit got this far and what reached the claim.
    ports->fieldExit = [this](std::string_view c) {
      exits.push_back(std::string(c));
      StoreToDocument(*ports, c, true);
    };
    ports->headerValue = [this](std::string_view f) {
      // A field the test has not set reads as empty instead of failing.
      const auto it = headerFields.find(std::string(f));
      return it == headerFields.end() ? std::string() : it->second;
    };
    // The outer page comes first, then the page nested inside it, which leaves the line grid in
    // view at the start of each test.
    view->showPage("tabLines");
    view->showPage("tabLineDetail");
  }
  void TearDown() override {
    // Same release order as in buildForm, and the base comes last because the context and ports
    // still refer to its document.
    ports.reset();
    context.reset();
    view.reset();
    DocumentTest::TearDown();
  }
  std::string shown(const std::string& control) const { return view->shownText(control); }

  ControlTable table = EntryControls();
  // Tests change this after the ports are built and expect the handlers to follow, so the ports
  // must go on referring to this object.
  core::Settings settings;
  framework::FormGuards guards;
  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<framework::ClaimFormContext> context;
  std::unique_ptr<EntryPorts> ports;
  ReferenceFiles files;
  // Keyed by field name, such as "C_PAYER_I"; read through ports->headerValue.
  std::map<std::string, std::string> headerFields;
  std::vector<std::string> exits;
};

}  // namespace claims::professional::lines::testing_support
