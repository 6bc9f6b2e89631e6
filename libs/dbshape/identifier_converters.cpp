// The converters that move provider identifiers, physicians, day counts and
// code values into their new places.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "libs/dbshape/converter_frame.h"
#include "libs/dbshape/record_converters.h"
#include "platform/paths/paths.h"

namespace dbshape {
namespace {

std::string folderOf(const std::string& f) { return platform::folderPath(f); }

// One identifier row of the recurring identifier table.
bool appendIdRow(ConverterTable& ids, long claim, const std::string& type, long seqb, long seqc, const std::string& id,
                 const std::string& idtp) {
  return ids.append([&] {
    ids.set("ID_CLAIM", claim);
    ids.set("ID_TYPE", type);
    // ID_SEQA stays 0 in the rows written here. ID_SEQB is 0 for a claim-level row or else the
    // line number, and ID_SEQC numbers the identifiers within that claim, type and line.
    ids.set("ID_SEQA", 0L);
    ids.set("ID_SEQB", seqb);
    ids.set("ID_SEQC", seqc);
    ids.set("ID_ID", id);
    ids.set("ID_IDTP", idtp);
  });
}

// A claim-level tax identifier and identifier pair.
bool appendClaimPair(ConverterTable& ids, long claim, const char* type, const std::string& taxId,
                     const std::string& taxType, const std::string& id, const std::string& qualifier) {
  // The tax identifier comes first, so the other identifier gets number 2 beside it and number 1
  // when it stands alone.
  long seq = 1;
  // A tax identifier goes over only together with its type. Type S becomes 34, other types 24.
  if (!taxId.empty() && !taxType.empty()) {
    if (!appendIdRow(ids, claim, type, 0, seq++, taxId, taxType == "S" ? "34" : "24")) return false;
  }
  if (!id.empty() && !appendIdRow(ids, claim, type, 0, seq, id, qualifier)) return false;
  return true;
}

bool appendClaimPair(ConverterTable& ids, ConverterTable& from, long claim, const char* type, const char* taxId,
                     const char* taxType, const char* id, const char* qualifier) {
  return appendClaimPair(ids, claim, type, from.text(taxId), from.text(taxType), from.text(id), from.text(qualifier));
}

// Runs `convert` when every table opened, then ends each table; every table
// is closed whatever happens.
bool finishAll(bool converted, std::initializer_list<ConverterTable*> tables) {
  bool ok = converted;
  // finish() must stand left of &&: the other way round, the first failure would leave the
  // remaining tables unfinished.
  for (ConverterTable* t : tables) ok = t->finish() && ok;
  return ok;
}

bool allOpen(std::initializer_list<const ConverterTable*> tables) {
  return std::all_of(tables.begin(), tables.end(), [](const ConverterTable* t) { return t->ok(); });
}

}  // namespace

// Takes six characters: one to three capital letters, then digits to the end. A12345 and ABC123
// pass; 123456 has no letter and ABCD12 has four, so both fail.
bool IsUpinFormat(const std::string& text) {
  if (text.size() != 6) return false;
  std::size_t letters = 0;
  while (letters < text.size() && text[letters] >= 'A' && text[letters] <= 'Z') ++letters;
  if (letters < 1 || letters > 3) return false;
  return std::all_of(text.begin() + static_cast<long>(letters), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Closes a gap among the operating and the two other physicians in the new claim, then writes
// their identifier rows. Names and identifiers must follow the same shift, or a row would belong
// to a different physician than the name.
bool ConvertInstClaimPhysicians(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bcclaim", "CLM_ALL");
  ConverterTable claims(c4, folderOf(newFolder), "bcclaim", "CLM_ALL");
  ConverterTable ids(c4, folderOf(newFolder), "bcrecid", "ID_CLAIM");
  if (!allOpen({&old, &claims, &ids})) return finishAll(false, {&old, &claims, &ids});
  // The rows of these three types are removed first and rebuilt from the old table. The appends
  // look for no equal row, so a second run would otherwise double them.
  bool ok = ids.deleteWhere("ID_TYPE", {"ATTC", "OPRC", "OTHC"}) && old.forEachLive([&] {
    const long claim = old.number("CLAIM");
    // The new claim record must be current before claims.set; an old claim with no record there
    // fails the conversion.
    if (d4seekDouble(claims.data(), static_cast<double>(claim)) != 0) return false;
    auto present = [&](const char* last, const char* id) { return !old.text(last).empty() || !old.text(id).empty(); };
    const bool oper = present("C_OPERPLN", "C_OPERPHYS"), other1 = present("C_OTHER1LN", "C_OTHER1"),
               other2 = present("C_OTHER2LN", "C_OTHER2");
    // A move needs the second other physician. Without operating but with the first other, both
    // others move up one place. Without the first other, the second takes that place, and
    // operating stays as it was, even if empty. When all three are present, nothing moves.
    const bool shiftAll = other2 && !oper && other1;
    const bool moveOther2 = other2 && (!oper || !other1);
    if (shiftAll) {
      // The source is the old record, so filling the first other place below cannot disturb what
      // was moved here.
      claims.set("C_OPERPLN", old.text("C_OTHER1LN"));
      claims.set("C_OPERPFN", old.text("C_OTHER1FN"));
      claims.set("C_OPERPMI", old.text("C_OTHER1MI"));
    }
    if (moveOther2) {
      claims.set("C_OTHER1LN", old.text("C_OTHER2LN"));
      claims.set("C_OTHER1FN", old.text("C_OTHER2FN"));
      claims.set("C_OTHER1MI", old.text("C_OTHER2MI"));
    }
    if ((shiftAll || moveOther2) && !claims.write()) return false;
    if (!appendClaimPair(ids, old, claim, "ATTC", "C_ATTENDID", "C_ATTENDTP", "C_ATTEND", "C_ATTENDQ")) return false;
    // After a full shift the operating place holds the old first other physician, so OPRC takes
    // that one's identifiers.
    const bool oprcOk = shiftAll
                            ? appendClaimPair(ids, old, claim, "OPRC", "C_OTHER1ID", "C_OTHER1TP", "C_OTHER1", "C_OTHER1Q")
                            : appendClaimPair(ids, old, claim, "OPRC", "C_OPERPID", "C_OPERPTP", "C_OPERPHYS", "C_OPERQ");
    if (!oprcOk) return false;
    return moveOther2 ? appendClaimPair(ids, old, claim, "OTHC", "C_OTHER2ID", "C_OTHER2TP", "C_OTHER2", "C_OTHER2Q")
                      : appendClaimPair(ids, old, claim, "OTHC", "C_OTHER1ID", "C_OTHER1TP", "C_OTHER1", "C_OTHER1Q");
  });
  return finishAll(ok, {&old, &claims, &ids});
}

// Writes up to two rows for the referring provider and two for the facility of a claim, after
// removing the earlier rows of both types.
bool ConvertProfClaimReferringFacility(const EngineContext& c4, const std::string& oldFolder,
                                       const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bsclaim", "CLM_ALL");
  ConverterTable ids(c4, folderOf(newFolder), "bsrecid", "ID_CLAIM");
  if (!allOpen({&old, &ids})) return finishAll(false, {&old, &ids});
  const bool ok = ids.deleteWhere("ID_TYPE", {"REFC", "FACC"}) && old.forEachLive([&] {
    const long claim = old.number("CLAIM");
    return appendClaimPair(ids, old, claim, "REFC", "C_REFTAXID", "C_REFTAXTP", "C_REFUPIN", "C_REFIDTP") &&
           appendClaimPair(ids, old, claim, "FACC", "C_FACTAXID", "C_FACTAXTP", "C_FACID", "C_FACIDTP");
  });
  return finishAll(ok, {&old, &ids});
}

// Carries the purchased service identifier of a line into one PSSL row. Its type goes over
// unchanged, without the translation to 34 or 24.
bool ConvertProfLinePurchasedService(const EngineContext& c4, const std::string& oldFolder,
                                     const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bslines", "L_CLAIM");
  ConverterTable ids(c4, folderOf(newFolder), "bsrecid", "ID_CLAIM");
  if (!allOpen({&old, &ids})) return finishAll(false, {&old, &ids});
  const bool ok = ids.deleteWhere("ID_TYPE", {"PSSL"}) && old.forEachLive([&] {
    const std::string id = old.text("L_PURSVCID");
    return id.empty() ||
           appendIdRow(ids, old.number("CLAIM"), "PSSL", old.number("LINE"), 1, id, old.text("L_PURSVCTP"));
  });
  return finishAll(ok, {&old, &ids});
}

bool ConvertProfLineProviders(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bslinesa", "L_CLAIM");
  ConverterTable ids(c4, folderOf(newFolder), "bsrecid", "ID_CLAIM");
  if (!allOpen({&old, &ids})) return finishAll(false, {&old, &ids});
  struct Pair {
    const char *type, *first, *firstType, *second, *secondType;
  };
  // The order inside a pair sets the numbering: the first field gets ID_SEQC 1, the second 2, or 1
  // when the first is empty.
  static constexpr Pair kPairs[] = {
      {"SUPL", "LA_SUPR", "LA_SUPRTP", "LA_SUPRUPN", "LA_SUPRUTP"},
      {"ORDL", "LA_ORDR", "LA_ORDRTP", "LA_ORDRUPN", "LA_ORDRUTP"},
      {"REFL", "LA_REFR", "LA_REFRTP", "LA_REFRUPN", "LA_REFRUTP"},
      {"FACL", "LA_FACID", "LA_FACIDTP", "LA_FACTXID", "LA_FACTXTP"},
  };
  // S becomes 34 and another one-character type 24. Longer codes such as 1G, and an empty type,
  // pass unchanged.
  auto translated = [](const std::string& type) {
    if (type == "S") return std::string("34");
    if (type.size() == 1) return std::string("24");
    return type;
  };
  const bool ok = ids.deleteWhere("ID_TYPE", {"SUPL", "ORDL", "REFL", "FACL"}) && old.forEachLive([&] {
    const long claim = old.number("CLAIM"), line = old.number("LINE");
    for (const Pair& p : kPairs) {
      const std::string first = old.text(p.first), second = old.text(p.second);
      std::string firstType = old.text(p.firstType), secondType = old.text(p.secondType);
      // A type is worked out from the format only when both identifiers are there and neither has
      // a type. With A12345 and 123456789 the first gets 1G and the second stays without a type.
      if (!first.empty() && !second.empty() && firstType.empty() && secondType.empty()) {
        if (IsUpinFormat(first)) firstType = "1G";
        if (IsUpinFormat(second)) secondType = "1G";
      }
      firstType = translated(firstType);
      secondType = translated(secondType);
      long seq = 1;
      if (!first.empty() && !appendIdRow(ids, claim, p.type, line, seq++, first, firstType)) return false;
      if (!second.empty() && !appendIdRow(ids, claim, p.type, line, seq, second, secondType)) return false;
    }
    return true;
  });
  return finishAll(ok, {&old, &ids});
}

// Walks the new patients and looks them up in the old table by PT_PCN. Only an empty PT_CBSA is
// filled, so values already there stay, and a patient without an old record is passed over.
bool ConvertPatientMsaToCbsa(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder) {
  ConverterTable patients(c4, folderOf(newFolder), "patient", nullptr);
  ConverterTable old(c4, folderOf(oldFolder), "patient", "BY_PCN");
  if (!allOpen({&patients, &old}) || !patients.has("PT_PCN") || !patients.has("PT_CBSA") || !old.has("PT_MSA"))
    return finishAll(false, {&patients, &old});
  const bool ok = patients.forEachLive([&] {
    if (!patients.text("PT_CBSA").empty()) return true;
    // The whole field as the key: a shorter number must not find a longer one.
    if (d4seek(old.data(), f4str(patients.field("PT_PCN"))) != 0) return true;
    const std::string msa = old.text("PT_MSA");
    if (msa.empty()) return true;
    patients.set("PT_CBSA", msa);
    return patients.write();
  });
  c4.clearError();
  return finishAll(ok, {&patients, &old});
}

// Sets P_POAREQD to Y on live MCA rows where one of three identifiers qualifies. Other rows are
// left as they are; the flag is never cleared here.
bool ConvertInstProviderPoaRequired(const EngineContext& c4, const std::string& folder, const std::string& table) {
  ConverterTable providers(c4, folderOf(folder), table, nullptr);
  bool ok = providers.ok();
  for (const char* f : {"P_ID_LOB", "P_POAREQD", "P_ID", "P_IDTP", "P_ANSIID1", "P_ANSITP1", "P_ANSIID2", "P_ANSITP2"})
    ok = ok && providers.has(f);
  if (!ok) return finishAll(false, {&providers});
  // Six characters with 0 in third place and digits after it; the first two may be anything.
  // 330123 qualifies, 331123 does not.
  auto qualifies = [](const std::string& n) {
    return n.size() == 6 && n[2] == '0' &&
           std::all_of(n.begin() + 3, n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  ok = providers.forEachLive([&] {
    if (providers.text("P_ID_LOB") != "MCA") return true;
    const std::string idtp = providers.text("P_IDTP");
    const bool poa = (qualifies(providers.text("P_ID")) && (idtp.empty() || idtp == "1C")) ||
                     (providers.text("P_ANSITP1") == "1C" && qualifies(providers.text("P_ANSIID1"))) ||
                     (providers.text("P_ANSITP2") == "1C" && qualifies(providers.text("P_ANSIID2")));
    if (!poa) return true;
    providers.set("P_POAREQD", std::string("Y"));
    return providers.write();
  });
  return finishAll(ok, {&providers});
}

// Moves the four day counts of an old claim into its code rows of type V, as codes 80 to 83. A row
// that already carries the code has its amount replaced, and missing ones are appended.
bool ConvertInstClaimDayCounts(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bcclaim", "CLM_ALL");
  ConverterTable codes(c4, folderOf(newFolder), "bcccodes", "BY_TYPESEQ");
  if (!allOpen({&old, &codes})) return finishAll(false, {&old, &codes});
  static constexpr const char* kCounts[] = {"C_COVDAYS", "C_NCOVDAY", "C_CODAYS", "C_LTRDAYS"};
  static constexpr const char* kCodes[] = {"80", "81", "82", "83"};
  // An old table without one of these fields ends the conversion as a success, with nothing
  // carried.
  for (const char* f : kCounts)
    if (!old.has(f)) return finishAll(true, {&old, &codes});
  const bool ok = old.forEachLive([&] {
    long counts[4];
    bool any = false;
    // |= does not stop early, so the four counts are filled even after the first non-zero one.
    for (int i = 0; i < 4; ++i) any |= (counts[i] = old.number(kCounts[i])) != 0;
    if (!any) return true;
    const long claim = old.number("CLAIM");
    bool had[4] = {};
    long highest = 0;
    const bool visited = codes.forEachKeyed(ClaimKey(claim, "V"), [&] {
      if (codes.text("CD_TYPE") != "V") return true;
      highest = std::max(highest, std::strtol(codes.text("CD_SEQ").c_str(), nullptr, 10));
      const std::string code = codes.text("CD_CODE");
      for (int i = 0; i < 4; ++i)
        if (code == kCodes[i]) {
          had[i] = true;
          // A claim gets here with at least one non-zero count, so a zero among the others also
          // overwrites the amount in its row.
          codes.set("CD_AMOUNT", counts[i]);
          return codes.write();
        }
      return true;
    });
    if (!visited) return false;
    for (int i = 0; i < 4; ++i) {
      if (counts[i] == 0 || had[i]) continue;
      char seq[24];
      // With 03 the highest number in use and two codes to add, the new rows become 04 and 05.
      std::snprintf(seq, sizeof seq, "%02ld", ++highest);
      if (!codes.append([&] {
            codes.set("CD_CLAIM", claim);
            codes.set("CD_TYPE", std::string("V"));
            codes.set("CD_SEQ", std::string(seq));
            codes.set("CD_CODE", std::string(kCodes[i]));
            codes.set("CD_AMOUNT", counts[i]);
          }))
        return false;
    }
    return true;
  });
  return finishAll(ok, {&old, &codes});
}

// Gives the live submitters the same versions whatever stood there before. S_ANSIVDN is the
// exception: it gets the version for S_TYPE 1 and is emptied otherwise.
bool ConvertSubmitterAnsiVersions(const EngineContext& c4, const std::string& folder) {
  ConverterTable submit(c4, folderOf(folder), "submit", nullptr);
  bool ok = submit.ok();
  for (const char* f : {"S_ANSIVER", "S_ANSIVDN", "S_ANSIV270", "S_ANSIV276", "S_OUTPUT"}) ok = ok && submit.has(f);
  if (!ok) return finishAll(false, {&submit});
  ok = submit.forEachLive([&] {
    const std::string version = "004010A1";
    submit.set("S_ANSIVER", version);
    submit.set("S_ANSIVDN", submit.text("S_TYPE") == "1" ? version : std::string());
    submit.set("S_ANSIV270", version);
    submit.set("S_ANSIV276", version);
    submit.set("S_OUTPUT", std::string("A"));
    return submit.write();
  });
  return finishAll(ok, {&submit});
}

}  // namespace dbshape
