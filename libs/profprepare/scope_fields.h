// The fields the claim and line record writers read through RecordScope,
// by table: bound once per run, each read by its slot.
#pragma once

#include <array>
#include <string_view>

#include "libs/prepcore/bound_table.h"
#include "libs/profprepare/claim_tables.h"

namespace profprepare {

// Names the columns read from three claim tables and ties each list to its table through
// ScopeFields. A list is a template argument, so each makes its own set type and the columns are
// fixed at compile time; BindTo then connects all three sets to the tables of a run and has to
// come before the first read. The names stand in byte order, where the underscore follows the
// capitals: C_PINPRSEQ comes before C_PIN_PROV.
inline constexpr auto kHeaderFieldNames = std::to_array<std::string_view>({
    "C_ABUSEIND", "C_ACCCAUSE", "C_ACCCNTRY", "C_ACCDATE", "C_ACCHOUR", "C_ACCIREL", "C_ACCSTATE",
    "C_ADMIT1", "C_ANSPROC1", "C_ANSPROC2", "C_BILLPROV", "C_BILLSEQ", "C_BILLTYPE", "C_CAREASU",
    "C_CAREREL", "C_COBIND", "C_CPPROV", "C_DELRSNCD", "C_DENTAL", "C_DIAG5", "C_DIAGVS", "C_DISCHG1",
    "C_DISFDATE", "C_DISTDATE", "C_DISTYPE", "C_EMPLREL", "C_EPREFCD1", "C_EPREFCD2", "C_EPREFCD3",
    "C_EPREFIND", "C_FACCONT", "C_FACPHNM", "C_FACPHXT", "C_FUNCSTAT", "C_HOMEBND", "C_HRVSDATE", "C_IDENO",
    "C_LABCHGS", "C_LABIND", "C_LASTSEEN", "C_LOCAL5", "C_LOCAL6", "C_LSTWRKDT", "C_MEDRECNO", "C_PCFRSTDT",
    "C_PINPRSEQ", "C_PIN_PROV", "C_PRVASSN", "C_PRVSIGD", "C_PRVSIGI", "C_RELINFO", "C_RESPIND",
    "C_RETOWORK", "C_ROIDATE", "C_RSUBCD", "C_RSUBNO", "C_SAMEDATE", "C_SERVFROM", "C_SPECPRGI",
    "C_SUBRSNCD", "C_SYMDATE", "C_SYMPTOM"
});

// Like the other two lists it is inline constexpr at namespace scope, because a reference template
// argument needs an object with static storage; a local array would not do.
inline constexpr auto kLineFieldNames = std::to_array<std::string_view>({
    "L_CHARGES", "L_COB", "L_COPAYSTA", "L_DIAG", "L_EMER", "L_EPSDT", "L_FAMILY", "L_FROM", "L_HCPCS",
    "L_MINUTES", "L_MOD1", "L_MOD2", "L_MOD3", "L_MOD4", "L_MULTIPRC", "L_POS", "L_PRETRANS", "L_PRIPAID",
    "L_PROCTYP", "L_PURSVC", "L_PURSVCCH", "L_REVIEW", "L_TO", "L_TOS", "L_UNITS", "L_UNITSTYP"
});

// The LA_ORDR and LA_REFR groups each have an ST name, the LA_SUPR group has none.
inline constexpr auto kExtensionFieldNames = std::to_array<std::string_view>({
    "LA_ALLOW", "LA_APPROV", "LA_COINS", "LA_DEDUCT", "LA_DISCC", "LA_DISCO", "LA_DMEFREQ", "LA_DMELEN",
    "LA_DMEPURC", "LA_DMERENT", "LA_DRGDISC", "LA_DRUGSUP", "LA_HOSPICE", "LA_INITRDT", "LA_LOCAL5",
    "LA_NDCCOST", "LA_NDCODE", "LA_NDCTP", "LA_NDUNITS", "LA_NDUNTYP", "LA_NRTV", "LA_NRTVTP", "LA_OBASUNT",
    "LA_OBLIGAC", "LA_ORDR", "LA_ORDRFN", "LA_ORDRLN", "LA_ORDRMI", "LA_ORDRST", "LA_ORDRUPN", "LA_POSTTAX",
    "LA_PROCDSC", "LA_PURSVA1", "LA_PURSVA2", "LA_PURSVCT", "LA_PURSVNM", "LA_PURSVPH", "LA_PURSVST",
    "LA_PURSVZP", "LA_REFR", "LA_REFRFN", "LA_REFRLN", "LA_REFRMI", "LA_REFRST", "LA_REFRUPN", "LA_SALETAX",
    "LA_SCRPTDT", "LA_SCRPTNO", "LA_SCRPTYP", "LA_SHIPDDT", "LA_SUPR", "LA_SUPRFN", "LA_SUPRLN", "LA_SUPRMI",
    "LA_SUPRUPN"
});

// The member's list and the table bound to it below must agree: a name moved to another list is
// looked up in another table.
struct ScopeFields {
  prepcore::BoundFieldSet<kHeaderFieldNames> Header;
  prepcore::BoundFieldSet<kLineFieldNames> Lines;
  prepcore::BoundFieldSet<kExtensionFieldNames> Extensions;

  // Takes the three tables together, so the sets belong to the same ClaimTables.
  void BindTo(const ClaimTables& tables) {
    Header.BindTo(tables.Claims);
    Lines.BindTo(tables.Lines);
    Extensions.BindTo(tables.Extensions);
  }
};

}  // namespace profprepare
