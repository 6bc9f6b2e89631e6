// Whether the claim's recurring child rows hold codes of a list, how many,
// and which repeat: paperwork, note references, tooth status, reference
// identifiers and names, and the professional lines' attachment and
// indicator fields. A line-level group asked by a rule of one line is
// narrowed to that line.
#include <optional>

#include "common/text_util.h"
#include "edits/edit_session.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

using Ask = CodeQuestion;
using Tally = CodeTally;

// A list of EXISTS and COUNT: stripped, wrapped in commas, no ranges; an
// empty one answers every value.
class PlainList {
 public:
  // A dash anywhere in the text aborts before the list is built, so A1-A5 is refused even inside
  // quotes.
  void Prepare(std::string_view text) {
    if (text.find('-') != std::string_view::npos) AbortEditFunction();
    list_.Prepare(text);
  }
  bool Matches(std::string_view value) const { return list_.Empty() || list_.MatchesWhole(value); }

 private:
  CodeList list_;
};

bool HasAny(std::string_view text, const char* characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

std::string Stripped(std::string_view text) {
  std::string out;
  StripBlanksAndQuotes(text, out);
  return out;
}

// The claim side of the context; any other context aborts.
bool InstitutionalClaim() {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  return EditContext() == kContextInstitutionalClaim;
}

const char* LineTable(bool institutional) { return institutional ? "BCLINES" : "BSLINES"; }
const char* PayerTable(bool institutional) { return institutional ? "BCCPAYER" : "BSCPAYER"; }
const char* IdTable(bool institutional) { return institutional ? "BCRECID" : "BSRECID"; }
const char* NameTable(bool institutional) { return institutional ? "BCRECNM" : "BSRECNM"; }
const char* SupplementalTable(bool institutional) { return institutional ? "BCRECRN" : "BSRECRN"; }

// Whether the edited record belongs to one line: a row of the claim's line
// table, of the line extensions, or of one of the group's own tables.
bool RecordOfOneLine(const EditCall& call, bool institutional, std::initializer_list<const char*> ownTables) {
  // BSLINESA counts as a line record for both claim kinds, because this test does not look at the
  // institutional flag.
  if (RecordIsTable(call.Record, LineTable(institutional)) || RecordIsTable(call.Record, "BSLINESA")) return true;
  for (const char* table : ownTables)
    if (RecordIsTable(call.Record, table)) return true;
  return false;
}

// The line a line-level group is narrowed to, when it is.
std::optional<int> NarrowedLine(const EditCall& call, bool institutional, bool lineLevel,
                                std::initializer_list<const char*> ownTables) {
  // No value means that the rows of all lines are visited: the group is not asked at line level,
  // or the edited record does not belong to one line.
  if (!lineLevel || !RecordOfOneLine(call, institutional, ownTables)) return std::nullopt;
  // The number comes from the row on which the line table stands, even when the edited record is a
  // row of another table. That row must therefore be the line being edited.
  return FieldInteger(StandingRow(call, LineTable(institutional)), "LINE");
}

// The visitor returns true to go on to the next row and false to end the walk. The visitors below
// return true for rows they pass over.
template <class Visit>
void ForEachSupplementalRow(const EditCall& call, bool institutional, const char* type, Visit&& visit) {
  ForEachTypedDocumentRow(SupplementalTable(institutional), "BY_CLMTYP", "RE_CLAIM", "RE_TYPE",
                          ClaimNumberOf(call, institutional), type, visit);
}

// Paperwork (PWK) and note references (NTE): the level, then the list and,
// for paperwork, the transmission code filter.
template <bool Paperwork, Ask A>
void SupplementalCodes(const EditCall& call, std::string& result) {
  // The template arguments settle which parts are expected after the level. The same walk then
  // serves both kinds of row and all three questions; only the type code, the value field and the
  // tally differ.
  const bool institutional = InstitutionalClaim();
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string level = UpperText(cut.first);
  if (level != "C" && level != "L") AbortEditFunction();
  std::string rest = common::Trim(cut.rest), listText, filter;
  // The duplicates question has no list, so everything after the level is the transmission code
  // filter, which may be blank. The other questions need both a list and a filter.
  if (Paperwork && A == Ask::Duplicates) {
    filter = rest;
  } else if (Paperwork) {
    SplitQuotedArgument(rest, listText);
    filter = common::Trim(rest);
    if (listText.empty() || filter.empty()) AbortEditFunction();
  } else if (A != Ask::Duplicates) {
    listText = rest;
    if (listText.empty()) AbortEditFunction();
  }
  // The filter is compared as one whole code, so text that looks like a list or a range aborts.
  if (HasAny(filter, ",-")) AbortEditFunction();
  PlainList list;
  if (A != Ask::Duplicates) {
    list.Prepare(listText);
    // A filter written as a pair of quotes passes the test for missing text above. Stripped here,
    // it becomes empty and means no filter.
    filter = Stripped(filter);
  }
  const bool lineLevel = level == "L";
  // Level and kind together choose the row type: paperwork at level L reads PWL rows, and note
  // references at level C read NKC rows.
  const char* type = Paperwork ? (lineLevel ? "PWL" : "PWC") : (lineLevel ? "NKL" : "NKC");
  RequireDocumentTable(SupplementalTable(institutional));
  const std::optional<int> line = NarrowedLine(call, institutional, lineLevel, {SupplementalTable(institutional)});
  Tally tally(A);
  ForEachSupplementalRow(call, institutional, type, [&](DATA4 row) {
    // Rows of other lines are passed over without ending the walk, since a later row may belong to
    // the wanted line.
    if (line && FieldInteger(row, "RE_SEQB") != *line) return true;
    const std::string value = FieldTextTrimmed(row, Paperwork ? "RE_PWRTC" : "RE_NTTYP");
    // Rows without a code are dropped before the list is asked, because an empty list would match
    // them too.
    if (value.empty()) return true;
    if (!filter.empty() && FieldTextTrimmed(row, "RE_PWATC") != filter) return true;
    if (A != Ask::Duplicates && !list.Matches(value)) return true;
    // The tally's own answer decides whether further rows are read.
    return tally.Add(value);
  });
  tally.Answer(result);
}

// Tooth status (DN2) of the professional claim: the tooth list and the
// status filter.
template <Ask A>
void ToothStatus(const EditCall& call, std::string& result) {
  RequireContext({kContextProfessionalClaim});
  std::string rest = common::Trim(call.Arguments), listText, status;
  // As with paperwork, the duplicates question takes only the filter, while the others take a
  // quoted tooth list and then a status that must be written, if only as empty quotes.
  if (A == Ask::Duplicates) {
    status = rest;
  } else {
    SplitQuotedArgument(rest, listText);
    status = common::Trim(rest);
    if (listText.empty() || status.empty()) AbortEditFunction();
  }
  if (HasAny(status, ",-")) AbortEditFunction();
  PlainList list;
  if (A != Ask::Duplicates) {
    list.Prepare(listText);
    status = Stripped(status);
  }
  RequireDocumentTable("BSRECRN");
  Tally tally(A);
  // Passing false selects the professional side, which leads to the BSRECRN table required above
  // and to the professional claim number.
  ForEachSupplementalRow(call, false, "TSC", [&](DATA4 row) {
    const std::string tooth = FieldTextTrimmed(row, "RE_TSTNM");
    if (tooth.empty()) return true;
    const std::string toothStatus = FieldTextTrimmed(row, "RE_TSTTP");
    if (!status.empty() && toothStatus != status) return true;
    // A repeat is the same tooth with the same status: 14-A twice is a duplicate, while 14-A and
    // 14-B are two different entries.
    if (A == Ask::Duplicates) return tally.Add(tooth + "-" + toothStatus);
    // A tooth outside the list returns true and so moves on; only a listed tooth reaches the
    // tally.
    return !list.Matches(tooth) || tally.Add(tooth);
  });
  tally.Answer(result);
}

// Tells which number can narrow a group: none for Claim, the line number for Line, the payer
// sequence for Payer.
enum class Reach { Claim, Line, Payer };

// The two flags say on which claim kinds the type may be asked; TypeOf aborts on the other kind.
struct GroupType {
  const char* name;
  bool institutional, professional;
  Reach reach;
};

constexpr GroupType kIdTypes[] = {
    {"ATTC", true, false, Reach::Claim}, {"OPRC", true, false, Reach::Claim}, {"OTHC", true, false, Reach::Claim},
    {"OOPC", true, false, Reach::Claim}, {"RNDC", true, false, Reach::Claim}, {"OPRL", true, false, Reach::Line},
    {"OOPL", true, false, Reach::Line},  {"RF2C", false, true, Reach::Claim}, {"SUPC", false, true, Reach::Claim},
    {"FACC", false, true, Reach::Claim}, {"ASTC", false, true, Reach::Claim}, {"PSSL", false, true, Reach::Line},
    {"FACL", false, true, Reach::Line},  {"SUPL", false, true, Reach::Line},  {"ORDL", false, true, Reach::Line},
    {"RF2L", false, true, Reach::Line},  {"ASTL", false, true, Reach::Line},  {"MSCL", false, true, Reach::Line},
    {"REFC", true, true, Reach::Claim},  {"REFL", true, true, Reach::Line},   {"RNDL", true, true, Reach::Line},
    {"MSCP", true, true, Reach::Payer},
};

// Kept apart from the identifier types because the same type can have other rules here: RNDL is
// allowed on both claim kinds for identifiers but only on the institutional claim for names. A
// change to one table does not carry over to the other.
constexpr GroupType kNameTypes[] = {
    {"OOPC", true, false, Reach::Claim}, {"RNDC", true, false, Reach::Claim}, {"OPRL", true, false, Reach::Line},
    {"OOPL", true, false, Reach::Line},  {"RNDL", true, false, Reach::Line},  {"RF2C", false, true, Reach::Claim},
    {"SUPC", false, true, Reach::Claim}, {"ASTC", false, true, Reach::Claim}, {"PSSL", false, true, Reach::Line},
    {"SUPL", false, true, Reach::Line},  {"ORDL", false, true, Reach::Line},  {"RF2L", false, true, Reach::Line},
    {"ASTL", false, true, Reach::Line},  {"REFC", true, true, Reach::Claim},  {"REFL", true, true, Reach::Line},
};

// The type's row of the table; aborts for a type unknown or outside the
// claim kind.
template <std::size_t N>
const GroupType& TypeOf(const GroupType (&types)[N], std::string_view name, bool institutional) {
  // A name stands only once in each table, so a match on the wrong claim kind can leave the loop
  // and abort at once. The returned reference points into the constant table and stays valid.
  for (const GroupType& t : types)
    if (name == t.name) {
      if (!(institutional ? t.institutional : t.professional)) break;
      return t;
    }
  AbortEditFunction();
}

// Blank or CLAIM; anything else aborts.
bool ClaimScope(std::string_view scope) {
  if (scope.empty()) return false;
  // The comparison is exact. Callers pass text that CutType has already upper-cased, so a rule may
  // write the word in either case.
  if (scope != "CLAIM") AbortEditFunction();
  return true;
}

// The type (before the first comma, stripped) and the rest of the whole
// text upper-cased.
void CutType(const EditCall& call, std::string& type, std::string& rest) {
  // Upper-casing before the cut also changes literal identifiers in the rest, which is why
  // IdQuestion compares identifiers without regard to case.
  const CommaCut cut = CutAtComma(UpperText(call.Arguments));
  type = Stripped(cut.first);
  if (type.empty()) AbortEditFunction();
  rest = common::Trim(cut.rest);
}

// Calls visit(row) for the reference-identifier or name rows of the type,
// from the session cache when it was built, else from the form's table.
template <class Row, class Visit>
void ForEachTypedRow(const EditCall& call, bool institutional, const SortedRowCache<Row>& cache, Row (*read)(DATA4),
                     const char* table, const char* claimField, const char* typeField, const std::string& type,
                     Visit&& visit) {
  const ClaimEditSession& session = claimEditSession();
  // The cache is used only when it was built for the same claim kind as the context. Otherwise the
  // rows would come from the wrong form's tables.
  if (session.Active && cache.Loaded && session.Institutional == institutional) {
    // The cache holds rows of every type, so each one is tested here. The visitor's false ends the
    // walk.
    for (const auto& [key, row] : cache.Rows)
      if (row.Type == type && !visit(row)) return;
    return;
  }
  // Each table row is first turned into the same structure the cache holds, so one visitor serves
  // both sources.
  ForEachTypedDocumentRow(table, "BY_TYPE", claimField, typeField, ClaimNumberOf(call, institutional), type,
                          [&](DATA4 d) { return visit(read(d)); });
}

// The qualifier and identifier questions of REF EXISTS and COUNT.
struct IdQuestion {
  std::string qualifiers;  // wrapped in commas; ",," answers every qualifier
  std::string identifier;  // empty: no filter
  bool Matches(std::string_view qualifier, std::string_view id, bool idRow) const {
    // The commas on both sides make this a match of whole codes: in ",G2,1G," the qualifier 1G is
    // found through ",1G,", while G alone is not.
    if (qualifiers != ",," && qualifiers.find("," + std::string(qualifier) + ",") == std::string::npos) return false;
    if (!identifier.empty()) return SameTextIgnoringCase(id, identifier);
    // Without an identifier filter, identifier rows with qualifier XX and the words EXEMPT or
    // SMALL do not count. A rule that names EXEMPT as its identifier still finds them through the
    // test above. Payer authorisations pass idRow as false and skip this exclusion.
    return !(idRow && qualifier == "XX" && (id == "EXEMPT" || id == "SMALL"));
  }
};

// The institutional claim's payer authorisations: visit(payerSeq, id,
// qualifier) for each pair with an identifier or a qualifier.
template <class Visit>
void ForEachPayerAuthorisation(const EditCall& call, Visit&& visit) {
  // Required even when the session slots below answer, so a document without this table aborts
  // either way.
  RequireDocumentTable("BCCPAYER");
  const ClaimEditSession& session = claimEditSession();
  if (session.Active && session.PayersLoaded && session.Institutional) {
    // Slot i holds payer i + 1, and that is the sequence passed to the visitor. Each payer has up
    // to three pairs, and a false from the visitor ends both loops.
    for (int i = 0; i < 3; ++i) {
      const TPayerCacheInfo& p = session.Payers[i];
      const std::pair<const std::string*, const std::string*> pairs[] = {
          {&p.TrAuth, &p.TrAuthType}, {&p.TrAuth2, &p.TrAuthType2}, {&p.TrAuth3, &p.TrAuthType3}};
      for (const auto& [id, qualifier] : pairs)
        if ((!id->empty() || !qualifier->empty()) && !visit(i + 1, *id, *qualifier)) return;
    }
    return;
  }
  // Reads the same three pairs from the table when the session cannot supply them. The sequence
  // comes from the row, and returning false stops the walk over further rows.
  ForEachDocumentRow("BCCPAYER", "CP_CLAIM", "CP_CLAIM", ClaimNumberOf(call, true), [&](DATA4 row) {
    static const char* const kPairs[][2] = {
        {"CP_TRAUTH", "CP_TRAUTP"}, {"CP_TRAUTH2", "CP_TRAUTP2"}, {"CP_TRAUTH3", "CP_TRAUTP3"}};
    const int seq = FieldInteger(row, "CP_PAYSEQ");
    for (const auto& pair : kPairs) {
      const std::string id = FieldTextTrimmed(row, pair[0]), qualifier = FieldTextTrimmed(row, pair[1]);
      if ((!id.empty() || !qualifier.empty()) && !visit(seq, id, qualifier)) return false;
    }
    return true;
  });
}

template <Ask A>
void ReferenceIds(const EditCall& call, std::string& result) {
  // Arguments are cut and checked first, then the question is built, and last the rows are walked.
  // The source is either the payer authorisations or the identifier rows; both feed the same take
  // function, so matching and tallying stay alike.
  const bool institutional = InstitutionalClaim();
  std::string type, rest, qualifiers, identifier, scope;
  CutType(call, type, rest);
  // Each split takes the next argument off rest, so the order of the calls is the order in the
  // rule text. Identifier and scope may be left blank; the qualifiers may not.
  if (A == Ask::Duplicates) {
    SplitQuotedArgument(rest, scope);
  } else {
    SplitQuotedArgument(rest, qualifiers);
    SplitQuotedArgument(rest, identifier);
    SplitQuotedArgument(rest, scope);
    if (qualifiers.empty()) AbortEditFunction();
  }
  const GroupType& group = TypeOf(kIdTypes, type, institutional);
  if (HasAny(qualifiers, "-")) AbortEditFunction();
  const bool claimWide = ClaimScope(common::Trim(scope));
  IdQuestion question;
  if (A != Ask::Duplicates) {
    std::string list;
    StripQuotes(qualifiers, list);
    // The list G2,1G becomes ",G2,1G,". A list written as empty quotes becomes ",,", which Matches
    // takes as every qualifier.
    question.qualifiers = "," + common::Trim(list) + ",";
    // An arrow marks a field reference, which is evaluated on the edited record; other text is a
    // literal. If the field gives no text, the identifier stays empty and does not filter.
    if (identifier.find("->") != std::string::npos) {
      std::string value;
      EvalArgumentText(call.Record, identifier, 50, true, value);
      identifier = std::move(value);
    }
    StripQuotes(identifier, question.identifier);
  } else {
    question.qualifiers = ",,";
  }
  Tally tally(A);
  // The qualifier is tallied, not the identifier, so two different identifiers under one qualifier
  // are a duplicate. Rows with a blank qualifier are left out of the duplicates question.
  auto take = [&](std::string_view qualifier, std::string_view id, bool idRow) {
    if (!question.Matches(qualifier, id, idRow)) return true;
    return A == Ask::Duplicates && qualifier.empty() ? true : tally.Add(qualifier);
  };
  // On the institutional claim the payer-level type is answered from the authorisation fields of
  // the payer rows. On the professional claim it goes through the identifier table below.
  if (group.reach == Reach::Payer && institutional) {
    std::optional<int> payer;
    // Narrowed to one payer only when the edited record is itself a payer row and the rule does
    // not ask for CLAIM scope.
    if (!claimWide && RecordIsTable(call.Record, "BCCPAYER")) payer = FieldInteger(call.Record, "CP_PAYSEQ");
    ForEachPayerAuthorisation(call, [&](int seq, const std::string& id, const std::string& qualifier) {
      return (payer && seq != *payer) || take(qualifier, id, false);
    });
  } else {
    RequireDocumentTable(IdTable(institutional));
    // Payer and identifier rows count as single-row records here along with the line tables, and
    // CLAIM scope switches the narrowing off.
    const bool ofOneRow = !claimWide && RecordOfOneLine(call, institutional,
                                                        {PayerTable(institutional), IdTable(institutional)});
    std::optional<int> seq;
    // Line and payer types compare SeqB with different numbers, so each reads its own standing
    // row. Claim types leave seq without a value and see every row of the type.
    if (ofOneRow && group.reach == Reach::Line) seq = FieldInteger(StandingRow(call, LineTable(institutional)), "LINE");
    if (ofOneRow && group.reach == Reach::Payer)
      seq = FieldInteger(StandingRow(call, PayerTable(institutional)), "CP_PAYSEQ");
    ForEachTypedRow(call, institutional, claimEditSession().RefIds, ReadRefIdRow, IdTable(institutional), "ID_CLAIM",
                           "ID_TYPE", type, [&](const TRefIDsCacheInfo& row) {
                             if (row.Id.empty() && row.IdType.empty()) return true;
                             // A row of another line or payer gives true at once and is never
                             // handed to take.
                             return (seq && row.SeqB != *seq) || take(row.IdType, row.Id, true);
                           });
  }
  tally.Answer(result);
}

void NameExists(const EditCall& call, std::string& result) {
  const bool institutional = InstitutionalClaim();
  std::string type, rest, scope;
  CutType(call, type, rest);
  SplitQuotedArgument(rest, scope);
  const GroupType& group = TypeOf(kNameTypes, type, institutional);
  const bool claimWide = ClaimScope(common::Trim(scope));
  RequireDocumentTable(NameTable(institutional));
  // A record of the name table or of the identifier table also counts as belonging to one line.
  // CLAIM scope makes the question claim-wide even for a line type.
  const std::optional<int> line = NarrowedLine(call, institutional, group.reach == Reach::Line && !claimWide,
                                               {NameTable(institutional), IdTable(institutional)});
  bool found = false;
  ForEachTypedRow(call, institutional, claimEditSession().RecNames, ReadRecNameRow, NameTable(institutional), "NM_CLAIM",
                           "NM_TYPE", type, [&](const TRecNamesCacheInfo& row) {
                             if (line && row.SeqB != *line) return true;
                             // One filled part is enough, so a row with only a suffix counts as a
                             // name. A row with all four parts blank does not, and the walk goes
                             // on until a filled one is found.
                             found = !row.LastName.empty() || !row.FirstName.empty() ||
                                     !row.MiddleInitial.empty() || !row.Suffix.empty();
                             return !found;
                           });
  result = EditLogical(found);
}

// The kinds of a line question, tested in order: the first the text holds.
struct LineKind {
  const char* kind;
  const char* field;
  const char* table;
};

const LineKind& KindIn(std::string_view text, std::span<const LineKind> kinds) {
  // The word may stand anywhere in the text, and the order of the table decides: text with both
  // CLI and AMB is answered as AMB, which is listed first.
  for (const LineKind& k : kinds)
    if (text.find(k.kind) != std::string_view::npos) return k;
  AbortEditFunction();
}

// HSP is the one kind read from the line extension table, which is why the table is stored with
// each entry.
constexpr LineKind kAttachmentKinds[] = {
    {"AMB", "L_ATT_AMB", "BSLINES"}, {"CLI", "L_ATT_CLI", "BSLINES"},   {"POD", "L_ATT_POD", "BSLINES"},
    {"CHI", "L_ATT_CHI", "BSLINES"}, {"MAM", "L_ATT_MAM", "BSLINES"},   {"EPO", "L_ATT_EPO", "BSLINES"},
    {"LPT", "L_ATT_LPT", "BSLINES"}, {"HSP", "LA_HOSPICE", "BSLINESA"}, {"DEN", "L_ATT_DEN", "BSLINES"},
    {"CMN", "L_ATT_CPO", "BSLINES"},
};

constexpr LineKind kFlagKinds[] = {
    {"EPS", "L_EPSDT", "BSLINES"}, {"FAM", "L_FAMILY", "BSLINES"}, {"EMR", "L_EMER", "BSLINES"}};

// Walks every line of the professional claim (never narrowed) and tallies
// the lines whose field qualifies.
template <Ask A, class Qualifies>
void CountLines(const EditCall& call, const LineKind& kind, Qualifies&& qualifies, std::string& result) {
  Tally tally(A);
  FIELD4 field = 0;
  ForEachDocumentRowKeptCopy(kind.table, "L_CLAIM", "CLAIM", ClaimNumberOf(call, false), [&](DATA4 row) {
    // The handle is looked up on the first row and reused, so all rows must come from the same
    // open copy of the table. On a claim without lines the lookup never runs.
    if (field == 0 && (field = FieldOf(row, kind.field)) == 0) AbortEditFunction();
    // A line that does not qualify returns true and is passed over without reaching the tally.
    return !qualifies(common::TrimView(f4str(field))) || tally.Add(kind.kind);
  });
  tally.Answer(result);
}

template <Ask A>
void Attachments(const EditCall& call, std::string& result) {
  RequireContext({kContextProfessionalClaim});
  const LineKind& kind = KindIn(UpperText(common::Trim(call.Arguments)), kAttachmentKinds);
  CountLines<A>(
      call, kind, [](std::string_view value) { return value == "C" || value == "L" || value == "Y"; }, result);
}

template <Ask A>
void LineFlags(const EditCall& call, std::string& result) {
  RequireContext({kContextProfessionalClaim});
  const CommaCut cut = CutAtComma(call.Arguments);
  const LineKind& kind = KindIn(UpperText(cut.first), kFlagKinds);
  const std::string value = Stripped(UpperText(cut.rest));
  CountLines<A>(
      call, kind,
      [&](std::string_view field) { return value.empty() ? !field.empty() && field != "N" : field == value; },
      result);
}

// Each question is its own template instance with the same signature. Attachments and line flags
// have no duplicates entry, as CountLines adds the same word for every line.
constexpr EditFunctionEntry kRecurringGroupFunctions[] = {
    {"RWT_PWK_EXISTS", SupplementalCodes<true, Ask::Exists>},
    {"RWT_PWK_COUNT", SupplementalCodes<true, Ask::Count>},
    {"RWT_PWK_DUPLICATES", SupplementalCodes<true, Ask::Duplicates>},
    {"RWT_NTE_EXISTS", SupplementalCodes<false, Ask::Exists>},
    {"RWT_NTE_COUNT", SupplementalCodes<false, Ask::Count>},
    {"RWT_NTE_DUPLICATES", SupplementalCodes<false, Ask::Duplicates>},
    {"RWT_DN2_EXISTS", ToothStatus<Ask::Exists>},
    {"RWT_DN2_COUNT", ToothStatus<Ask::Count>},
    {"RWT_DN2_DUPLICATES", ToothStatus<Ask::Duplicates>},
    {"RWT_REF_EXISTS", ReferenceIds<Ask::Exists>},
    {"RWT_REF_COUNT", ReferenceIds<Ask::Count>},
    {"RWT_REF_DUPLICATES", ReferenceIds<Ask::Duplicates>},
    {"RWT_REC_NAME_EXISTS", NameExists},
    {"RWT_ATTACHMENT_EXISTS", Attachments<Ask::Exists>},
    {"RWT_ATTACHMENT_COUNT", Attachments<Ask::Count>},
    {"RWT_LINE_FLAG_EXISTS", LineFlags<Ask::Exists>},
    {"RWT_LINE_FLAG_COUNT", LineFlags<Ask::Count>},
};

}  // namespace

std::span<const EditFunctionEntry> RecurringGroupFunctions() { return kRecurringGroupFunctions; }

}  // namespace edits
