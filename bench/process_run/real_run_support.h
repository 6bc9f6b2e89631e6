// What the real-validation processing benchmarks share: a kind's claim
// tables built in the installation, and the program set up around its run.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/process_run/process_bench_support.h"
#include "claims/save/tests/edit_reference_tables.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine.h"
#include "edits/edit_engine_services.h"
#include "platform/interaction/recording_interaction.h"

namespace process_bench {

// The structures of a kind's claim tables, the edits' reference tables and
// the system counters, made from the dictionary.
inline void MakeClaimStructures(std::span<const core::recordsets::TDatabaseFileIndexInfo> claimTables) {
  dbaccess::TCBDataDictionary dict("cbdBench");
  dict.SetDataBaseName(core::kMainDataBaseName);
  dict.LoadDictionary();
  for (const auto& t : claimTables)
    for (const dbaccess::TFileNode& f : dict.FileList())
      if (f.Name == t.TableName) dict.SelectDescription(f.Description);
  for (const char* d : claims::save::testing_support::kEditReferenceTables) dict.SelectDescription(d);
  dict.SelectDescription("System Counters");
  dict.UpdateStructures();
}

inline void OpenExclusive(dbaccess::TCBTable& t, const char* alias) {
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Exclusive = dbaccess::TExclusive::exTrue;
  t.Open();
}

// A kind's claims: `claims` header rows, the last `waiting` of them
// unprocessed in the claim list with one payer and `lineCount` lines each,
// the others clean and transmitted. `fixed` names the kind's own header
// fields and their texts; `line` fills a line's own fields.
struct ClaimTables {
  const char* header;
  const char* lines;
  const char* payers;
  const char* lob;
  std::vector<std::pair<const char*, const char*>> fixed;
};

template <class Line>
void AppendClaims(const ClaimTables& kind, long claims, long waiting, int lineCount, Line&& line) {
  dbaccess::TCBTable header, lines, payers;
  OpenExclusive(header, kind.header);
  OpenExclusive(lines, kind.lines);
  OpenExclusive(payers, kind.payers);
  const DATA4 d = header.DataHandle();
  const FIELD4 claim = d4field(d, "CLAIM"), status = d4field(d, "STATUS"), location = d4field(d, "LOCATION"),
               lob = d4field(d, "C_LOB"), pcn = d4field(d, "C_PCN"), name = d4field(d, "C_PATLNAME"),
               charges = d4field(d, "C_TOTCHGS"), payer = d4field(d, "C_PAYER_I");
  std::vector<std::pair<FIELD4, const char*>> fixed;
  for (const auto& [field, value] : kind.fixed) fixed.emplace_back(d4field(d, field), value);
  for (long n = 1; n <= claims; ++n) {
    const bool waits = n > claims - waiting;
    d4appendStart(d, 0);
    d4blank(d);
    f4assignLong(claim, n);
    f4assign(status, waits ? "UNP" : "CLN");
    f4assign(location, waits ? "CL" : "TR");
    f4assign(lob, kind.lob);
    f4assign(pcn, ("PCN" + std::to_string(n)).c_str());
    f4assign(name, "LINDQVIST");
    f4assign(payer, "04412");
    for (const auto& [field, value] : fixed) f4assign(field, value);
    f4assignDouble(charges, lineCount * 120.5);
    d4append(d);
    if (!waits) continue;
    payers.AppendStart();
    payers.ReplaceInteger("CP_CLAIM", static_cast<std::int32_t>(n));
    payers.ReplaceString("CP_PAYSEQ", "01");
    payers.ReplaceString("CP_PAYID", "04412");
    payers.ReplaceString("CP_PAYLOB", kind.lob);
    payers.AppendEnd();
    for (int l = 1; l <= lineCount; ++l) {
      lines.AppendStart();
      lines.ReplaceInteger("CLAIM", static_cast<std::int32_t>(n));
      lines.ReplaceInteger("LINE", l);
      line(lines);
      lines.AppendEnd();
    }
  }
}

// How many claims wait: the first argument, 1,000 without one.
inline long WaitingOf(int argc, char** argv) { return argc > 1 ? std::atol(argv[1]) : 1000; }

// The program over the installation for a real run: its folders, the
// kind's shared header table and the edit engine open while it lives.
struct RealRunScope {
  RealRunScope(const Installation& here, std::uint8_t sharedHeader)
      : program(core::core()), scope(ui), sharedHeader(sharedHeader) {
    program.folders = {here.root, here.install, here.data, here.install + "private/", here.install};
    core::OpenSharedTable(sharedHeader);
    program.CodeBaseSession = core::SharedTable(sharedHeader)->EngineHandle();
    edits::ResetEditEngine();
    edits::OpenEditEngine("");
  }
  ~RealRunScope() {
    edits::CloseEditEngine();
    core::CloseSharedTable(sharedHeader);
    program.CodeBaseSession = 0;
  }
  RealRunScope(const RealRunScope&) = delete;
  RealRunScope& operator=(const RealRunScope&) = delete;

  core::Core& program;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope;
  std::uint8_t sharedHeader;
};

}  // namespace process_bench
