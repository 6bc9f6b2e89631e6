/*
 * Applies the shared record set operations to rosters, plans of care, medical attachments and the
 * two kinds of eligibility request. A DocumentKind selects a table list and a name, and the
 * routines pass these on to the operations in the detail namespace. Duplicating does more: it
 * builds a plan that can leave out child rows and, as its finishing step, reset the copied header
 * or strip its form 486 data. The routines at the end bind each kind to the running program's
 * context.
 */
#include "core/recordsets/document_record_sets.h"

#include <cstdio>
#include <string>

#include "core/recordsets/record_set_operations.h"

namespace core::recordsets {

namespace {

using detail::RecordSetKind;

// In each of these lists the header table comes first; the header reset and the lookup by table
// name both rely on entry 0.
constexpr TDatabaseFileIndexInfo kRoster[] = {{"BSROSTER", "ROST_ALL", "R_ROSTER", ""},
                                               {"BSROSTLN", "RL_ROSTER", "RL_ROSTER", ""}};
// The order of the child tables matters as well: DuplicateDocument addresses them by position,
// with BCPOCFRQ as child 0 and BCPOCNAR as child 1.
constexpr TDatabaseFileIndexInfo kPlanOfCare[] = {{"BCPOC", "POC_ALL", "T_POCNUM", ""},
                                                   {"BCPOCFRQ", "TF_POCNUM", "TF_POCNUM", ""},
                                                   {"BCPOCNAR", "TN_POCNUM", "TN_POCNUM", ""}};
constexpr TDatabaseFileIndexInfo kMedicalAttach[] = {{"BCMEDAT", "MED_ALL", "M_MEDNUM", ""},
                                                      {"BCMEDATL", "ML_MEDNUM", "ML_MEDNUM", ""}};
constexpr TDatabaseFileIndexInfo kEligUB92[] = {{"BCELGRQ", "ELREQ_ALL", "E_REQNUM", ""},
                                                 {"BCELGRQL", "EL_REQNUM", "EL_REQNUM", ""}};
constexpr TDatabaseFileIndexInfo kElig1500[] = {{"BSELGRQ", "ELREQ_ALL", "E_REQNUM", ""},
                                                 {"BSELGRQL", "EL_REQNUM", "EL_REQNUM", ""}};

// The enumerator's value is the index, so the entries must stay in the order of DocumentKind. The
// array is static because callers keep references and pointers to its entries.
const RecordSetKind& kindOf(DocumentKind kind) {
  static const RecordSetKind kinds[] = {
      {"Roster1500", "roster", false, kRoster},
      {"PlanOfCareUB92", "plan of care", true, kPlanOfCare},
      {"MedicalAttachUB92", "medical attachment", true, kMedicalAttach},
      {"EligRequestUB92", "eligibility request", true, kEligUB92},
      {"EligRequest1500", "eligibility request", false, kElig1500},
  };
  return kinds[static_cast<int>(kind)];
}

// Builds the routine name handed to the operations, for example DuplicateRoster1500 from Duplicate
// and the kind's suffix.
std::string routine(DocumentKind kind, const char* verb) {
  return std::string(verb) + std::string(kindOf(kind).suffix);
}

// The remainder keeps the number within the field's width and the precision fills it with zeros:
// with modulus 10000, 7 gives 0007 and 12345 gives 2345. The format must take exactly one int.
std::string sequenceText(int seqNo, int modulus, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, seqNo % modulus);
  return text;
}

// Compares only the first three characters, so padding after the form number does not matter. A
// table without the field matches no row.
bool isForm486Narrative(DATA4 d) {
  const FIELD4 f = d4field(d, "TN_NARFRM");
  return f != 0 && std::string_view(f4str(f)).substr(0, 3) == "486";
}

// Changes the header row already copied to target, never the source. The small lambdas chain on
// ok: after the first failed assignment the later ones are skipped, and the false result goes back
// through ChangeHeaderRow to the finishing step.
bool resetHeader(const RecordSetContext& ctx, DocumentKind kind, long target, int seqNo) {
  using namespace detail;
  const auto& h = kindOf(kind).tables[0];
  const std::string user = ctx.userId;
  return ChangeHeaderRow(ctx, h.TableName, h.TagName, target, [&](DATA4 d) {
    bool ok = true;
    auto text = [&](const char* f, std::string_view v) { ok = ok && AssignText(d, f, v); };
    auto today = [&](const char* f) { ok = ok && AssignToday(d, f); };
    switch (kind) {
      case DocumentKind::Roster1500:
        // Rosters keep four digits of the sequence number; plans of care and medical attachments
        // keep five.
        text("R_SEQNO", sequenceText(seqNo, 10000, "%-4.4d"));
        text("R_PROCESS", "");
        text("R_SERVDATE", "");
        text("R_LOCATION", "RL");
        text("R_STATUS", "UNP");
        text("R_CLERK", user);
        today("R_ENTERED");
        text("R_UPDATED", "");
        break;
      case DocumentKind::PlanOfCareUB92:
        text("T_PCNSEQ", sequenceText(seqNo, 100000, "%-5.5d"));
        text("T_XMITTRG", "");
        text("T_XMITDATE", "");
        text("T_LOC", "CL");
        text("T_STATUS", "UNP");
        text("T_USERID", user);
        today("T_ADDDT");
        text("T_CHGDT", "");
        break;
      case DocumentKind::MedicalAttachUB92:
        text("M_PCNSEQ", sequenceText(seqNo, 100000, "%-5.5d"));
        text("M_XMITDT", "");
        text("M_SERIAL", "");
        ok = ok && AssignNumber(d, "M_BATCH", 0);
        text("M_LOCATION", "CL");
        text("M_STATUS", "UNP");
        text("M_USERID", user);
        today("M_ADDDT");
        text("M_CHGDT", "");
        break;
      // Both kinds share their header field names, so one branch serves them. It never reads
      // seqNo.
      case DocumentKind::EligRequestUB92:
      case DocumentKind::EligRequest1500:
        text("E_LOCATION", "EL");
        text("E_STATUS", "UNP");
        text("E_TRACENO", "");
        text("E_RESPRPT", "");
        text("E_CLERK", user);
        today("E_DTADD");
        text("E_DTCHG", "");
        break;
    }
    return ok;
  });
}

// Works on the plan of care header at target only. Text, number and memo fields each need their
// own assign call, which is why the names are split over several lists; a new field has to go into
// the list of its type.
bool clearForm486Data(const RecordSetContext& ctx, long target) {
  using namespace detail;
  return ChangeHeaderRow(ctx, "BCPOC", "POC_ALL", target, [&](DATA4 d) {
    bool ok = AssignNumber(d, "T_FRQRCNT", 0) && AssignNumber(d, "T_NARRCNT", 0);
    for (const char* f : {"T_MEDCOVER", "T_PHYLSAW", "T_PHYLCON", "T_1861J1", "T_CRTRECMO", "T_ADMIT", "T_DISCHRG",
                          "T_FACILITY"})
      ok = ok && AssignText(d, f, "");
    for (const char* f : {"T_FL48615", "T_FL48616", "T_FL48617"}) ok = ok && AssignMemo(d, f, "");
    ok = ok && AssignText(d, "T_SUPLPOC", "");
    for (const char* f : {"T_FL48618", "T_FL48619", "T_FL48620", "T_FL48621"}) ok = ok && AssignMemo(d, f, "");
    // The flag is set last, and only if all the fields before it could be cleared.
    return ok && AssignText(d, "T_HAS486", "F");
  });
}

}  // namespace

namespace detail {
// Matches header tables only; the name of a child table gives a null pointer, like any unknown
// name. A new kind must be added to this list too, or its header will not be found.
const RecordSetKind* DocumentSetKindOf(std::string_view headerTable) {
  for (const DocumentKind kind : {DocumentKind::Roster1500, DocumentKind::PlanOfCareUB92,
                                  DocumentKind::MedicalAttachUB92, DocumentKind::EligRequestUB92,
                                  DocumentKind::EligRequest1500})
    if (headerTable == kindOf(kind).tables.front().TableName) return &kindOf(kind);
  return nullptr;
}
}  // namespace detail

bool DuplicateDocument(const RecordSetContext& ctx, DocumentKind kind, long source, long target, int seqNo,
                       bool reset, bool dropForm486) {
  const RecordSetKind& k = kindOf(kind);
  const std::string name = routine(kind, "Duplicate");
  // Both numbers are checked before the plan is built, so a refused number changes no table.
  if (!detail::CheckNumber(ctx, k, name, source) || !detail::CheckNumber(ctx, k, name, target)) return false;
  // The flag has an effect for plans of care only; for other kinds it is ignored.
  const bool drop = kind == DocumentKind::PlanOfCareUB92 && dropForm486;
  detail::DuplicatePlan plan;
  if (drop) {
    plan.skipChild[0] = true;                // BCPOCFRQ
    plan.rowFilter[1] = isForm486Narrative;  // BCPOCNAR
  }
  if (reset || drop) {
    // The closure holds references to the arguments and locals of this call, so it may run only
    // while DuplicateSet is running. It is left unset when there is nothing to finish.
    plan.finish = [&] {
      // The two steps write different fields of the same header row, and a failed reset keeps the
      // second from starting.
      if (reset && !resetHeader(ctx, kind, target, seqNo)) return false;
      return !drop || clearForm486Data(ctx, target);
    };
  }
  return detail::DuplicateSet(ctx, k, name, source, target, plan);
}

bool DeleteDocument(const RecordSetContext& ctx, DocumentKind kind, long number, DATA4 callerTable, bool checkExists) {
  const std::string name = routine(kind, "Delete");
  if (!detail::CheckNumber(ctx, kindOf(kind), name, number)) return false;
  return detail::DeleteSet(ctx, kindOf(kind), name, number, callerTable, checkExists);
}

bool PreserveDocument(const RecordSetContext& ctx, DocumentKind kind, long number) {
  return detail::PreserveSet(ctx, kindOf(kind), routine(kind, "Preserve"), number);
}
bool DiscardPreservedDocument(const RecordSetContext& ctx, DocumentKind kind, long number) {
  return detail::DiscardSet(ctx, kindOf(kind), routine(kind, "DiscardPreserved"), number);
}
// Runs the same operation as DiscardPreservedDocument; only the routine name passed along differs.
bool CleanupPreservedDocument(const RecordSetContext& ctx, DocumentKind kind, long number) {
  return detail::DiscardSet(ctx, kindOf(kind), routine(kind, "CleanupPreserved"), number);
}
bool RestorePreservedDocument(const RecordSetContext& ctx, DocumentKind kind, long number, DATA4 callerTable) {
  return detail::RestoreSet(ctx, kindOf(kind), routine(kind, "RestorePreserved"), number, callerTable);
}

}  // namespace core::recordsets

namespace core {

namespace {
using recordsets::DocumentKind;
using recordsets::ProgramContext;
}  // namespace

// Defines the five routines that have the same arguments for every kind; the Duplicate routines
// differ in theirs and are written out below. Suffix is pasted into the function names and must
// match the declared ones. Don't put a line comment inside the body: the backslashes join the
// lines, so it would swallow the rest.
#define KESTR_DOCUMENT_ROUTINES(Suffix, Kind)                                                                   \
  bool Delete##Suffix(long number, DATA4 callerTable, bool checkExists) {                                      \
    return recordsets::DeleteDocument(ProgramContext(), Kind, number, callerTable, checkExists);               \
  }                                                                                                             \
  bool Preserve##Suffix(long number) { return recordsets::PreserveDocument(ProgramContext(), Kind, number); }   \
  bool DiscardPreserved##Suffix(long number) {                                                                  \
    return recordsets::DiscardPreservedDocument(ProgramContext(), Kind, number);                                \
  }                                                                                                             \
  bool RestorePreserved##Suffix(long number, DATA4 callerTable) {                                               \
    return recordsets::RestorePreservedDocument(ProgramContext(), Kind, number, callerTable);                   \
  }                                                                                                             \
  bool CleanupPreserved##Suffix(long number) {                                                                  \
    return recordsets::CleanupPreservedDocument(ProgramContext(), Kind, number);                                \
  }

KESTR_DOCUMENT_ROUTINES(Roster1500, DocumentKind::Roster1500)
KESTR_DOCUMENT_ROUTINES(PlanOfCareUB92, DocumentKind::PlanOfCareUB92)
KESTR_DOCUMENT_ROUTINES(MedicalAttachUB92, DocumentKind::MedicalAttachUB92)
KESTR_DOCUMENT_ROUTINES(EligRequestUB92, DocumentKind::EligRequestUB92)
KESTR_DOCUMENT_ROUTINES(EligRequest1500, DocumentKind::EligRequest1500)
#undef KESTR_DOCUMENT_ROUTINES

bool DuplicateRoster1500(long source, long target, int seqNo, bool reset) {
  // The dropForm486 argument is left to its default, which has no effect for this kind.
  return recordsets::DuplicateDocument(ProgramContext(), DocumentKind::Roster1500, source, target, seqNo, reset);
}
bool DuplicatePlanOfCareUB92(long source, long target, int seqNo, bool reset, bool dropForm486) {
  // The one kind for which dropForm486 counts, so it is passed through.
  return recordsets::DuplicateDocument(ProgramContext(), DocumentKind::PlanOfCareUB92, source, target, seqNo, reset,
                                       dropForm486);
}
bool DuplicateMedicalAttachUB92(long source, long target, int seqNo, bool reset) {
  return recordsets::DuplicateDocument(ProgramContext(), DocumentKind::MedicalAttachUB92, source, target, seqNo,
                                       reset);
}
bool DuplicateEligRequestUB92(long source, long target, bool reset) {
  // The sequence number is 0 because the header reset of eligibility requests doesn't use it.
  return recordsets::DuplicateDocument(ProgramContext(), DocumentKind::EligRequestUB92, source, target, 0, reset);
}
bool DuplicateEligRequest1500(long source, long target, bool reset) {
  return recordsets::DuplicateDocument(ProgramContext(), DocumentKind::EligRequest1500, source, target, 0, reset);
}

}  // namespace core
