/*
 * Describes the institutional and the professional kind as two constant tables, so that the same
 * prepare code can serve both by being handed one or the other. Settings and rule lists appear as
 * pointers to members: the tables hold no setting values, and a user applies the pointer to the
 * current settings, as in core.settings.*family.splitFolder. A changed setting is therefore seen
 * without touching the tables.
 */
#include "prepare/run/prepare_family.h"

#include <iterator>

#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"

namespace prepare::run {
namespace {

// The claim fields both kinds copy under the same name.
#define KESTR_COMMON_CLAIM_FIELDS                                                                       \
  {"C_LOB", "C_LOB"}, {"C_PAYER_I", "C_PAYER_I"}, {"C_BILLPROV", "C_BILLPROV"}, {"C_BILLNPI", "C_BILLNPI"}, \
      {"C_PCN", "C_PCN"}, {"C_CLAIM", "CLAIM"}, {"C_LOC", "LOCATION"}, {"C_STATUS", "STATUS"},              \
      {"C_SOURCE", "SOURCE"}, {"C_MEDIA", "MEDIA"}, {"C_PAYER_S", "C_PAYER_S"},                             \
      {"C_PATLNAME", "C_PATLNAME"}, {"C_PATFNAME", "C_PATFNAME"}, {"C_PATINIT", "C_PATINIT"},               \
      {"C_SERVFROM", "C_SERVFROM"}, {"C_SERVTHRU", "C_SERVTHRU"}, {"C_TOTCHGS", "C_TOTCHGS"}

// The shared fields come first and the kind's own follow. A field that both kinds need belongs in
// the macro; one added here reaches institutional claims only.
constexpr ProcessFieldSource kInstitutionalClaimFields[] = {
    KESTR_COMMON_CLAIM_FIELDS, {"C_PROVID", "C_PROVID"}, {"C_TOB", "C_TOB"}};
// The dental flag, bill sequence, insured ID and frequency type are listed for this kind alone.
// The table below takes its count from std::size, so a new row needs no other change.
constexpr ProcessFieldSource kProfessionalClaimFields[] = {KESTR_COMMON_CLAIM_FIELDS,
                                                           {"C_BILLSEQ", "C_BILLSEQ"},
                                                           {"C_INSID", "C_INSID"},
                                                           {"C_DENTAL", "C_DENTAL"},
                                                           {"C_FREQTYPE", "C_FREQTYPE"}};
#undef KESTR_COMMON_CLAIM_FIELDS

// The second text of each pair is a fixed value here, not the name of a field. IP_OP is given only
// for the institutional kind.
constexpr ProcessFieldSource kInstitutionalClaimConstants[] = {{"C_SORT", "000"}, {"IP_OP", "00"}};
constexpr ProcessFieldSource kProfessionalClaimConstants[] = {{"C_SORT", "000"}};

// The entries are matched to the members of PrepareFamily by position alone. Neighbours of the
// same type, such as two texts or two pointers to bool settings, can be swapped without a compile
// error, so a new member must go into the same place in both tables. Each field array is followed
// by its own count, and the two must stay together. AutoPrintPrepareReport carries no kind in its
// name, yet it is used for this kind only.
const PrepareFamily kInstitutional{
    true,
    "Institutional",
    "BCCLMACT.LOG",
    "BCPREPPR",
    core::kSharedBCClaim,
    "MCA",
    'U',
    "C_PROVID",
    true,
    false,
    kInstitutionalClaimFields,
    static_cast<int>(std::size(kInstitutionalClaimFields)),
    kInstitutionalClaimConstants,
    static_cast<int>(std::size(kInstitutionalClaimConstants)),
    &core::Settings::EnableUB92AltStatusClaimFreeze,
    &core::Settings::IgnoreUB92PayerExtensionOnPrepare,
    &core::Settings::PrepareUB92RestrictedLOBsAndPayers,
    &core::Settings::Ansi5010PrepareSeparateFileInst,
    &core::Settings::Ansi5010PrepareSeparateFileAddendaInst,
    &core::Settings::PrepareUB92LeaveProcessTable,
    &core::GlobalLists::MasterUB92Prepare5010ControlList,
    &core::GlobalLists::UB92SeparatePrepareSubmitterList,
    "RWTBCPRE.DLL",
    "dll/prepare/",
    "PrepareUB92Claims",
    "CancelPrepareUB92Claims",
    "XBCLOG",
    "BC",
    "BCPREPPR.CFG",
    "UB92",
    "UB92",
    true,
    &core::Settings::PrepareUB92LeaveStatusFile,
    &core::Settings::DisallowUB92MultipleMedicarePayerPrepare,
    &core::Settings::AutoPrintPrepareReport,
    &core::Settings::DefaultUB92PrepareAnsiCommand,
    &core::Settings::DefaultUB92PrepareOutputFileAnsi,
    &core::Settings::PrepareUB92SaveNsfFileOnAnsiPrepare,
    "SAVENSFU.DAT",
    &core::Settings::EnableUB92Divide37ByLobPayerFeature,
    &core::Settings::PrepareUB92Divide37Program,
    &core::Settings::PrepareUB92Divide37CommandOptions,
    &core::Settings::PrepareUB92Divide37OutputFolder,
    &core::Settings::PrepareUB92ArchiveProcessTable,
    'U',
    &core::Settings::LastUB92PrepareLOB,
    &core::Settings::LastUB92PreparePayerID,
    &core::Settings::LastUB92PrepareDate,
    "LastUB92PrepareLOB",
    "LastUB92PreparePayerID",
    "LastUB92PrepareDate",
};

// Has to follow the table above entry by entry. The two kinds are not mirror images: where the
// institutional table has UB92 twice in a row, this one has 1500 and then Professional, so neither
// text can be derived from the other. The last six entries give three settings twice, first as
// members and then as text, in the same order.
const PrepareFamily kProfessional{
    false,
    "Professional",
    "BSCLMACT.LOG",
    "BSPREPPR",
    core::kSharedBSClaim,
    "MCB",
    '1',
    "C_BILLSEQ",
    false,
    true,
    kProfessionalClaimFields,
    static_cast<int>(std::size(kProfessionalClaimFields)),
    kProfessionalClaimConstants,
    static_cast<int>(std::size(kProfessionalClaimConstants)),
    &core::Settings::Enable1500AltStatusClaimFreeze,
    &core::Settings::Ignore1500PayerExtensionOnPrepare,
    &core::Settings::Prepare1500RestrictedLOBsAndPayers,
    &core::Settings::Ansi5010PrepareSeparateFileProf,
    &core::Settings::Ansi5010PrepareSeparateFileAddendaProf,
    &core::Settings::Prepare1500LeaveProcessTable,
    &core::GlobalLists::Master1500Prepare5010ControlList,
    &core::GlobalLists::P1500SeparatePrepareSubmitterList,
    "RWTBSPRE.DLL",
    "dll/prep1500/",
    "Prepare1500Claims",
    "CancelPrepare1500Claims",
    "XBSLOG",
    "BS",
    "BSPREPPR.CFG",
    "1500",
    "Professional",
    false,
    &core::Settings::Prepare1500LeaveStatusFile,
    &core::Settings::Disallow1500MultipleMedicarePayerPrepare,
    &core::Settings::AutoPrintPrepareReport1500,
    &core::Settings::Default1500PrepareAnsiCommand,
    &core::Settings::Default1500PrepareOutputFileAnsi,
    &core::Settings::Prepare1500SaveNsfFileOnAnsiPrepare,
    "SAVENSFH.DAT",
    &core::Settings::Enable1500Divide37ByLobPayerFeature,
    &core::Settings::Prepare1500Divide37Program,
    &core::Settings::Prepare1500Divide37CommandOptions,
    &core::Settings::Prepare1500Divide37OutputFolder,
    &core::Settings::Prepare1500ArchiveProcessTable,
    'H',
    &core::Settings::Last1500PrepareLOB,
    &core::Settings::Last1500PreparePayerID,
    &core::Settings::Last1500PrepareDate,
    "Last1500PrepareLOB",
    "Last1500PreparePayerID",
    "Last1500PrepareDate",
};

}  // namespace

// The tables live as long as the program, so callers may keep the reference, as Translation does
// in family_, instead of copying the table.
const PrepareFamily& InstitutionalPrepare() { return kInstitutional; }
const PrepareFamily& ProfessionalPrepare() { return kProfessional; }
// Both branches name an object of the same type, so the result refers to the table itself and
// nothing is copied.
const PrepareFamily& PrepareFamilyOf(bool institutional) { return institutional ? kInstitutional : kProfessional; }

}  // namespace prepare::run
