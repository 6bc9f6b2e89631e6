// The step catalogue: one row per update step, in run order. The structure
// of the current release needs no step beyond these. Update numbers without
// a row have no step: a run that starts at one begins with the next row.
#include "libs/dbshape/update_step.h"

#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/record_converters.h"

namespace dbshape {
namespace {

using C = StepTest::Condition;
using K = FileSetKind;
using A = ArchiveForm;

// The empty table name makes the test look at the step's first table, so a row must list the table
// that shows the change first. With the last value false, a table that cannot be opened counts as
// needing the step.
StepTest lacks(const char* field) { return {C::lacksField, "", field, 0, false}; }
// The last value sets missingMeansDone: when the data folder has no .dbf of the table, the step
// counts as done in every folder, archive folders included. It suits a table that an installation
// may not have.
StepTest lacksWhenThere(const char* field) { return {C::lacksField, "", field, 0, true}; }
// The reverse of lacks(): the step is needed as long as the old field is found, so a table that
// never had the field is left alone.
StepTest still(const char* field) { return {C::hasField, "", field, 0, false}; }
// A missing field needs the step as well as a narrow one, and a field of exactly `width` does not.
// PT_L_NAME shows how rows build on each other: at 35 characters it is done for step 132 (limit
// 35) but still needs step 161 (limit 60).
StepTest narrower(const char* field, int width, bool absentDone = false) {
  return {C::lacksFieldOrNarrower, "", field, width, absentDone};
}
// Counts decimals, not width: with a limit of 3, a field with 2 decimals or no field at all needs
// the step, and one with 3 does not.
StepTest fewerDecimals(const char* field, int decimals) {
  return {C::lacksFieldOrFewerDecimals, "", field, decimals, false};
}

// A row for one table in the data folder. The archive form stays at its default, dataFolderOnly,
// and no list table is set, so archive folders are not touched.
StepDescription single(int number, const char* clone, const char* table, K files, StepTest test,
                       bool checkFiles = false, RecordConverter converter = {}) {
  // Designated initializers must follow the order in which StepDescription declares its members;
  // those not named keep their defaults. The inner braces make one StepTable, the outer ones the
  // vector that holds it.
  return {.number = number, .cloneFolder = clone, .tables = {{table, files}}, .test = std::move(test),
          .checkFiles = checkFiles, .converter = std::move(converter)};
}

// A row whose test runs in each listed folder by itself, so one folder can be converted while
// another is skipped. `listTable` is separate from `tables` because the folders are often found
// through another table: step 137 replaces bccpayer but lists the folders of bcclaim.dbf.
StepDescription archived(int number, const char* clone, std::vector<StepTable> tables, StepTest test,
                         const char* listTable, bool checkFiles = false, RecordConverter converter = {}) {
  return {.number = number, .cloneFolder = clone, .tables = std::move(tables), .test = std::move(test),
          .archives = A::markedFolders, .listTable = listTable, .checkFiles = checkFiles,
          .converter = std::move(converter)};
}

// Converters of an old and a new folder.
RecordConverter between(bool (*convert)(const EngineContext&, const std::string&, const std::string&)) {
  // The function pointer is captured by value, so the converter stays valid in the catalogue after
  // this call returns. The live folder and the backedUp query are dropped here; a converter that
  // needs them must take the whole ConverterCall.
  return [convert](const ConverterCall& call) { return convert(call.c4, call.oldFolder, call.newFolder); };
}

// The old claim table of the payer step: the backup that this run made of
// it, else the live table, which the claim step left as it was.
bool payerAdjustments(const ConverterCall& call) {
  // An empty std::function throws when called, so `backedUp` is tested first. The run's own record
  // is not enough: the .dbf must also be in the old folder, and otherwise the live folder is
  // chosen below.
  const bool backedUp = call.backedUp && call.backedUp("bsclaim") && TableFileExists(call.oldFolder, "bsclaim", ".dbf");
  // The condition groups as (backedUp || liveFolder.empty()) ? oldFolder : liveFolder. A folder
  // where step 167 replaced bsclaim gives its old folder; one where it did not gives the live
  // folder, and the old folder is again the fallback when no live folder was handed over.
  return ConvertProfPayerAdjustments(call.c4, call.oldFolder, call.newFolder,
                                     backedUp || call.liveFolder.empty() ? call.oldFolder : call.liveFolder);
}

// Rows are pushed in ascending number, and that is the order they run in. Later rows rely on
// earlier ones, so a new row goes at the place of its number and after the rows whose tables it
// uses.
std::vector<StepDescription> catalogue() {
  const K dbf = K::dbfMdx, memo = K::dbtRequired, maybe = K::dbtWhenPresent;
  std::vector<StepDescription> s;
  // From the oldest release supported.
  s.push_back(single(92, "updt0036", "submit", dbf, lacks("S_SPLT837")));
  s.push_back(single(94, "updt0037", "bcprov", memo, lacks("P_PMMATCH")));
  s.push_back(single(95, "updt0037", "bsprov", memo, lacks("P_PMMATCH")));
  // Written out because archived() always sets markedFolders. Here the data folder's table alone
  // decides, and its answer holds for every listed folder.
  s.push_back({.number = 100, .cloneFolder = "updt0039", .tables = {{"bccpayer", dbf}}, .test = lacks("CP_ICNTRY"),
               .archives = A::allListed, .listTable = "bccpayer.dbf"});
  s.push_back({.number = 102, .cloneFolder = "updt0039", .tables = {{"bscpayer", dbf}}, .test = lacks("CP_ICNTRY"),
               .archives = A::allListed, .listTable = "bscpayer.dbf"});
  s.push_back(single(104, "updt0039", "submit", dbf, lacks("S_PROVBRK")));
  s.push_back(single(105, "updt0040", "bcprov", memo, lacks("P_NPI")));
  // Has no test: tables already there are left as they are, and a restore deletes only what was
  // added. It must precede step 107, which replaces bcrecid and so needs it in the folders of
  // bcclaim.dbf.
  s.push_back({.number = 106, .cloneFolder = "updt0040", .tables = {{"bcrecid", dbf}, {"bcrecnm", dbf}},
               .archives = A::allListed, .listTable = "bcclaim.dbf", .addsTables = true});
  // Only bcclaim, the first table, is tested; bcrecid is replaced along with it, in the same
  // folders, because the converter works on both.
  s.push_back(archived(107, "updt0040", {{"bcclaim", maybe}, {"bcrecid", maybe}}, still("C_ATTEND"), "bcclaim.dbf",
                       false, between(ConvertInstClaimPhysicians)));
  s.push_back(single(110, "updt0041", "upin", dbf, narrower("UPIN", 30)));
  s.push_back(single(111, "updt0041", "facility", dbf, narrower("FAC_ID", 30)));
  s.push_back(single(112, "updt0041", "bsprov", memo, lacks("P_NPI")));
  // Adds the bsrecid that steps 115, 116 and 117 then replace, so it has to stay ahead of them.
  s.push_back({.number = 113, .cloneFolder = "updt0041", .tables = {{"bsrecid", dbf}, {"bsrecnm", dbf}},
               .archives = A::allListed, .listTable = "bsclaim.dbf", .addsTables = true});
  s.push_back(single(114, "updt0041", "bsroster", dbf, lacks("R_REFNPI")));
  s.push_back(archived(115, "updt0041", {{"bsclaim", maybe}, {"bsrecid", maybe}}, still("C_REFUPIN"), "bsclaim.dbf",
                       false, between(ConvertProfClaimReferringFacility)));
  s.push_back(archived(116, "updt0041", {{"bslines", dbf}, {"bsrecid", dbf}}, still("L_PURSVCID"), "bsclaim.dbf",
                       false, between(ConvertProfLinePurchasedService)));
  s.push_back(archived(117, "updt0041", {{"bslinesa", maybe}, {"bsrecid", maybe}}, lacks("LA_SUPLSZ"), "bsclaim.dbf",
                       false, between(ConvertProfLineProviders)));
  s.push_back(single(119, "updt0043", "submit", dbf, lacks("S_270ISA05")));
  // With a limit of 1 this holds only where A_HGBRSLT exists with no decimals. Unlike
  // fewerDecimals(), a missing field does not call for the step.
  s.push_back(archived(120, "updt0043", {{"bsattach", maybe}}, {C::hasFieldWithFewerDecimals, "", "A_HGBRSLT", 1, false},
                       "bsattach.dbf"));
  {
    // Held in a variable first because single() has no parameter for converterReadsLive. With that
    // flag the converter gets the old table from the live folder, which still holds it, and not
    // from the backup.
    StepDescription patient = single(121, "updt0044", "patient", memo, still("PT_MSA"), false,
                                     between(ConvertPatientMsaToCbsa));
    patient.converterReadsLive = true;
    s.push_back(std::move(patient));
  }
  s.push_back(archived(123, "updt0045", {{"bscpymnt", memo}}, narrower("CY_DISUNIT", 9), "bscpymnt.dbf"));
  s.push_back(archived(126, "updt0045", {{"bclines", dbf}}, fewerDecimals("L_NDCCOST", 3), "bclines.dbf"));
  s.push_back(single(127, "updt0046", "submit", dbf, lacks("S_NOLEGBP")));

  s.push_back(archived(131, "updt0047", {{"bsattchd", maybe}}, lacks("D_RAL20N02"), "bsclaim.dbf"));
  s.push_back(single(132, "updt0047", "patient", memo, narrower("PT_L_NAME", 35)));
  // The test looks for a tag in the production index, not for a field, so a table with every field
  // in place still needs the step until its index has BYNPI.
  s.push_back(single(133, "updt0048", "upin", dbf, {C::lacksTag, "", "BYNPI", 0, false}));
  s.push_back(single(134, "updt0049", "bcelgrq", dbf, lacksWhenThere("E_SVTYPE")));
  s.push_back(single(135, "updt0049", "bselgrq", dbf, lacksWhenThere("E_SVTYPE")));
  s.push_back(archived(136, "updt0050", {{"bcclaim", maybe}}, lacks("C_BILLNPI"), "bcclaim.dbf"));
  s.push_back(archived(137, "updt0050", {{"bccpayer", maybe}}, lacks("CP_PROVNPI"), "bcclaim.dbf"));
  s.push_back(archived(138, "updt0050", {{"bsclaim", memo}}, lacks("C_BILLNPI"), "bsclaim.dbf"));
  s.push_back(single(139, "updt0051", "bcprov", memo, lacks("P_FORCLEG")));
  s.push_back(single(140, "updt0051", "bsprov", memo, lacks("P_FORCLEG")));
  s.push_back(single(141, "updt0052", "careason", dbf, lacksWhenThere("CARC_EFFDT")));
  s.push_back(single(142, "updt0052", "respcode", dbf, lacksWhenThere("SRC_EFFDT")));
  s.push_back(single(143, "updt0053", "bcelgrq", dbf, lacksWhenThere("E_FACTYPE")));
  s.push_back(single(144, "updt0053", "bselgrq", dbf, lacksWhenThere("E_FACTYPE")));
  s.push_back(archived(145, "updt0054", {{"bcclaim", maybe}}, lacks("C_POATYPE"), "bcclaim.dbf"));
  s.push_back(single(146, "updt0055", "submit", dbf, lacks("S_ORDPRIM")));
  // The converter takes only the new folder: the common-field copy is an earlier stage than the
  // converter, so the records are already there to be adjusted.
  s.push_back(single(147, "updt0056", "bcprov", memo, lacks("P_POAREQD"), false, [](const ConverterCall& call) {
    return ConvertInstProviderPoaRequired(call.c4, call.newFolder, "bcprov");
  }));
  s.push_back(archived(148, "updt0057", {{"bcclaim", maybe}}, lacks("C_NPIEXPT"), "bcclaim.dbf"));
  s.push_back(single(150, "updt0058", "taxonomy", dbf, lacksWhenThere("TX_EFFDT")));
  s.push_back(single(151, "updt0058", "remitrem", memo, lacksWhenThere("RARC_EFFDT")));
  // The `true` after the list table is checkFiles: each listed folder must hold the .dbf and .mdx
  // of both bcclaim and bcccodes. That check is the first stage, ahead of any cleaning or copying.
  s.push_back(archived(153, "updt0060", {{"bcclaim", maybe}, {"bcccodes", maybe}}, lacks("C_ODIAG18"), "bcclaim.dbf",
                       true, between(ConvertInstClaimDayCounts)));
  s.push_back(archived(154, "updt0060", {{"bccpayer", maybe}}, still("CP_EADDR"), "bcclaim.dbf", true));
  s.push_back(archived(155, "updt0060", {{"bclines", dbf}}, lacks("L_PROCDSC"), "bclines.dbf", true));

  s.push_back(archived(156, "updt0060", {{"bclinesc", dbf}}, lacks("LC_PATOWED"), "bclinesc.dbf", true));
  s.push_back(archived(157, "updt0060", {{"bcrecid", dbf}}, lacksWhenThere("ID_PAYID"), "bcrecid.dbf", true));
  // The two `true` values differ: the one inside narrower() means a missing table is done, the one
  // at the end asks for the file check.
  s.push_back(archived(158, "updt0060", {{"bcrecnm", dbf}}, narrower("NM_LNAME", 60, true), "bcrecnm.dbf", true));
  s.push_back(single(159, "updt0060", "bcprov", memo, lacks("P_EMAIL"), true));
  s.push_back(single(160, "updt0060", "facility", dbf, narrower("FAC_ID", 50), true));
  s.push_back(single(161, "updt0060", "patient", memo, narrower("PT_L_NAME", 60), true));
  s.push_back(single(162, "updt0060", "payer", dbf, narrower("PAYFULDESC", 60), true));
  s.push_back(single(163, "updt0060", "submit", dbf, lacks("S_DELREPIT"), true, [](const ConverterCall& call) {
    return ConvertSubmitterAnsiVersions(call.c4, call.newFolder);
  }));
  s.push_back(single(164, "updt0060", "upin", dbf, narrower("LASTNAME", 60), true));
  s.push_back(archived(165, "updt0061", {{"bsattach", maybe}}, lacks("A_BEDDUR"), "bsattach.dbf", true,
                       between(ConvertProfAttachmentNarratives)));
  s.push_back(archived(166, "updt0061", {{"bsattchd", maybe}}, lacks("D_ORDRSX"), "bsclaim.dbf", true));
  // The test reads bsclaim only, yet four tables are replaced together. Step 168 depends on
  // whether this step backed up bsclaim in a folder, so the two must keep their order.
  s.push_back(archived(167, "updt0061", {{"bsclaim", maybe}, {"bsrecnm", maybe}, {"bsrecrn", maybe}, {"bsrecid", maybe}},
                       lacks("C_HRVSDATE"), "bsclaim.dbf", true, between(ConvertProfClaimNames)));
  // Uses payerAdjustments and not between(), since it has to know the live folder and whether
  // bsclaim was backed up.
  s.push_back(archived(168, "updt0061", {{"bscpayer", maybe}, {"bsrecid", maybe}, {"bscob", maybe}},
                       lacks("CP_ICNTACT"), "bsclaim.dbf", true, payerAdjustments));
  s.push_back(archived(169, "updt0061",
                       {{"bslinesa", maybe}, {"bsrecnm", maybe}, {"bsrecrn", maybe}, {"bsrecid", maybe}, {"bscob", maybe}},
                       lacks("LA_SCRPTYP"), "bslinesa.dbf", true, between(ConvertProfLineNames)));
  s.push_back(archived(170, "updt0061", {{"bslines", dbf}}, lacks("L_PSSLNS"), "bslines.dbf", true));
  s.push_back(archived(171, "updt0061", {{"bslinesc", dbf}}, lacks("LC_PATOWED"), "bslinesc.dbf", true));
  s.push_back(archived(172, "updt0061", {{"bsrecid", dbf}}, lacksWhenThere("ID_PAYID"), "bsclaim.dbf", true));
  s.push_back(archived(173, "updt0061", {{"bsrecnm", dbf}}, narrower("NM_LNAME", 60, true), "bsclaim.dbf", true));
  s.push_back(single(174, "updt0061", "bsprov", memo, lacks("P_EMAIL"), true));
  s.push_back(single(175, "updt0061", "bsroster", dbf, narrower("R_REFLNAME", 36), true));

  s.push_back(single(176, "updt0061", "bsrostln", dbf, narrower("RL_HIC", 26), true));
  s.push_back(archived(177, "updt0062", {{"bcrspns", dbf}}, lacksWhenThere("CR_TOB"), "bcrspns.dbf", true));
  s.push_back(archived(178, "updt0062", {{"bsrspns", dbf}}, lacksWhenThere("CR_TOB"), "bsrspns.dbf", true));
  s.push_back(archived(179, "updt0063", {{"bsattach", maybe}}, lacks("A_AMBDOLOC"), "bsattach.dbf", true));
  s.push_back(archived(181, "updt0065", {{"bcclaim", maybe}}, narrower("C_TOTUNITS", 8), "bcclaim.dbf"));
  s.push_back(archived(182, "updt0065", {{"bclines", dbf}}, narrower("L_UNITS", 8), "bclines.dbf"));
  s.push_back(archived(184, "updt0065", {{"bslines", dbf}}, fewerDecimals("L_UNITS", 2), "bslines.dbf"));
  // Raises the limit step 123 set for the same field: a CY_DISUNIT of 8 characters needs both
  // steps, one of 9 only this one.
  s.push_back(archived(185, "updt0065", {{"bscpymnt", memo}}, narrower("CY_DISUNIT", 10), "bscpymnt.dbf"));
  s.push_back(archived(187, "updt0066", {{"bslinesa", maybe}}, lacks("LA_NDCTP"), "bslinesa.dbf"));
  s.push_back(single(189, "updt0066", "bcelgrql", dbf, lacksWhenThere("EL_SPNDTB")));
  s.push_back(single(191, "updt0066", "bselgrql", dbf, lacksWhenThere("EL_SPNDTB")));
  s.push_back(single(192, "updt0067", "submit", dbf, lacks("S_EMAIL"), true));
  s.push_back(archived(194, "updt0068", {{"bcclaim", maybe}}, lacks("C_PDIAGVS"), "bcclaim.dbf"));
  s.push_back(single(195, "updt0068", "bcelgrq", dbf, lacksWhenThere("E_SBDIAGVS")));
  s.push_back(archived(196, "updt0068", {{"bsclaim", memo}}, lacks("C_DIAGVS"), "bsclaim.dbf"));
  s.push_back(single(197, "updt0068", "bselgrq", dbf, lacksWhenThere("E_SBDIAGVS")));
  s.push_back(single(198, "updt0068", "bsrostln", dbf, lacks("RL_DIAGVS"), true));
  s.push_back(single(199, "updt0069", "bsroster", dbf, lacks("R_PROCDSC"), true));
  s.push_back(single(200, "updt0070", "upin", dbf, lacks("TAXONOMY")));
  s.push_back(archived(201, "updt0071", {{"bsclaim", memo}}, lacks("C_ACCDATE"), "bsclaim.dbf"));
  s.push_back(single(202, "updt0072", "isec", dbf, lacks("SEC_EMAIL")));
  // The one row with the kind dbtRequiredLast, which is why it is spelled out here and has no
  // short name above.
  s.push_back(single(203, "updt0073", "bcpoc", K::dbtRequiredLast, lacks("T_PDIAGVS")));
  // The submitter's passwords widened to their protected form.
  s.push_back(single(204, "updt0074", "submit", dbf, narrower("S_AUTHINF", 68), true));
  // The claim list's status and line-of-business tags.
  s.push_back(archived(205, "updt0075", {{"bcclaim", maybe}}, {C::lacksTag, "", "BY_LOCLOB", 0, false}, "bcclaim.dbf"));
  // One tag stands for the whole change: an index that has BY_LOCLOB counts as done, and the other
  // tags are not looked at.
  s.push_back(archived(206, "updt0075", {{"bsclaim", memo}}, {C::lacksTag, "", "BY_LOCLOB", 0, false}, "bsclaim.dbf"));
  // The claim list's payer and billing provider tags.
  s.push_back(archived(207, "updt0076", {{"bcclaim", maybe}}, {C::lacksTag, "", "BY_LOCPROV", 0, false}, "bcclaim.dbf"));
  s.push_back(archived(208, "updt0076", {{"bsclaim", memo}}, {C::lacksTag, "", "BY_LOCPAY", 0, false}, "bsclaim.dbf"));
  // The claim list's alternate status and paid date tags (and the
  // professional billing provider's).
  s.push_back(archived(209, "updt0077", {{"bcclaim", maybe}}, {C::lacksTag, "", "BY_LOCPAID", 0, false}, "bcclaim.dbf"));
  // Steps 206, 208 and 210 each replace bsclaim but test a different tag, so a table that has the
  // tags of the first two still gets this one.
  s.push_back(archived(210, "updt0077", {{"bsclaim", memo}}, {C::lacksTag, "", "BY_LOCBSEQ", 0, false}, "bsclaim.dbf"));
  return s;
}

}  // namespace

const std::vector<StepDescription>& UpdateStepCatalogue() {
  // Built on the first call and kept until the program ends. UpdateRun stores a reference to the
  // catalogue it is given, so the vector must outlive the run and must not be a temporary.
  static const std::vector<StepDescription> steps = catalogue();
  return steps;
}

}  // namespace dbshape
