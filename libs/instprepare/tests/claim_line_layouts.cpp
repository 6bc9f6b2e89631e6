// The layouts of the claim data records 40 and 41, the revenue line
// records 50, 60 and 61 (by record version) and the line extension records
// 53 to 69.
#include <array>
#include <string>

#include "libs/instprepare/tests/institutional_layouts.h"

namespace instprepare::testing {

namespace {

using prepcore::testing::LayoutField;
using Fields = std::vector<LayoutField>;
using Group = std::vector<std::pair<std::string, int>>;

// Fields one after the other from `start`.
struct Builder {
  Fields fields;
  // Positions count from 1 and this is the next free one, so `at - 1` is the length laid out so
  // far.
  int at = 1;
  // Puts the field at the next free position and moves that past it, so the order of the calls is
  // the layout. In occurrenceHead the widths 2, 2, 20 and 3 put the type of bill at 25 to 27 and
  // the next field at 28.
  Builder& add(const std::string& name, int width) {
    fields.push_back({name, at, width});
    at += width;
    return *this;
  }
  // The group's fields `count` times, each name followed by its number from `first`.
  Builder& repeat(int count, const Group& group, int first = 1) {
    // The number is the outer loop, so the fields of one slot stay together: code 1, from 1,
    // through 1, code 2. A `first` above 1 changes only the names, not the positions.
    for (int n = first; n < first + count; ++n)
      for (const auto& [name, width] : group) add(name + " " + std::to_string(n), width);
    return *this;
  }
  // Each field of the group in turn `count` times (the ANSI parts, which
  // hold one entry per slot).
  Builder& parts(int count, const Group& group) {
    // One field per call turns the order round: all slots of the first field, then all slots of
    // the second.
    for (const auto& part : group) repeat(count, {part});
    return *this;
  }
};

const Group kOccurrence{{"occurrence code", 2}, {"occurrence date", 8}};
const Group kSpan{{"span code", 2}, {"span from", 8}, {"span through", 8}};
const Group kValue{{"value code", 2}, {"value amount", 9}};

Builder occurrenceHead(const char* sequence) {
  Builder b;
  b.add("record ID", 2).add(sequence, 2).add("patient control number", 20).add("type of bill", 3);
  return b;
}

// Works on its own copy, so the caller's builder stays as it was. The NSF record ends with the
// filler at 192; the ANSI part starts at 193.
Builder occurrenceTail(Builder b, bool ansi, bool continuation) {
  b.add("FL31 filler", 5);
  if (!ansi) return b;
  // As wide as the three authorizations of 30 + 3, so the repeated occurrences after it start at
  // 292 in both records.
  if (continuation) b.add("blanks 193", 99);
  else b.repeat(3, {{"authorization long", 30}, {"authorization qualifier", 3}});
  // repeat returns a reference, so without the move the return would copy the builder.
  return std::move(b.repeat(9, kOccurrence, 8).repeat(8, kSpan, 3));
}

RecordLayout occurrenceRecord(bool ansi) {
  Builder b = occurrenceHead("sequence");
  // The head's 27, 3 x 18, 7 x 10 and 2 x 18 make 187, and the tail's filler brings that to 192.
  // The ANSI tail adds 99, 9 x 10 and 8 x 18, which gives 525.
  b.repeat(3, {{"authorization", 18}}).repeat(7, kOccurrence).repeat(2, kSpan);
  return {"4001", ansi ? OutputKind::Ansi : OutputKind::Nsf, ansi ? 525 : 192, occurrenceTail(b, ansi, false).fields};
}

RecordLayout occurrenceContinuation(bool ansi) {
  Builder b = occurrenceHead("sequence");
  // One occurrence and 60 blanks take the room of seven occurrences, so the spans start at 152 as
  // they do in record 4001.
  b.add("blanks 28", 54).repeat(1, kOccurrence, 8).add("empty occurrences", 60).repeat(2, kSpan, 3);
  return {"4002", ansi ? OutputKind::Ansi : OutputKind::Nsf, ansi ? 525 : 192, occurrenceTail(b, ansi, true).fields};
}

RecordLayout conditionValueRecord(bool ansi) {
  Builder b;
  b.add("record ID", 4).add("patient control number", 20).repeat(10, {{"condition", 2}});
  b.add("DRG or FL31", 11).repeat(12, kValue).add("DRG", 5);
  // The numbering goes on from the first part. Six conditions and four values add 12 and 44 to
  // 192, hence 248.
  if (ansi) b.repeat(6, {{"condition", 2}}, 11).repeat(4, kValue, 13);
  return {"41", ansi ? OutputKind::Ansi : OutputKind::Nsf, ansi ? 248 : 192, b.fields};
}

struct LineRecord {
  const char* id;
  int slots;
  Group slot;
  // Blanks closing each slot, which make up for the different headers: record 61 is 27 + 3 x 55 in
  // version 60 and 24 + 3 x 56 in version 50, both 192.
  std::array<int, 2> tail;  // versions 60 and 50
  Group parts;
};

const LineRecord kLineRecords[] = {
    {"50",
     4,
     {{"revenue code", 4}, {"rate", 9}, {"units", 4}, {"charges", 10}, {"non-covered", 10}, {"slot blanks", 4}},
     {0, 1},
     {{"units qualifier", 2},
      {"HCPCS", 5}, {"procedure qualifier", 2}, {"modifiers", 8}, {"from", 8},
      {"through", 8},
      {"assessment", 8},
      {"line control", 30},
      {"service tax", 11},
      {"facility tax", 11},
      {"units tenths", 8}}},
    {"60",
     3,
     {{"revenue code", 4}, {"HCPCS", 5}, {"modifier 1 of", 2}, {"modifier 2 of", 2}, {"units", 7}, {"charges", 10},
      {"non-covered", 10}, {"slot blanks", 4}, {"service date", 8}},
     {3, 4},
     {{"modifiers 3 and 4", 4}, {"units qualifier", 2}, {"procedure qualifier", 2}, {"through", 8}, {"assessment", 8},
      {"rate", 9}, {"line control", 30}, {"service tax", 11}, {"facility tax", 11}, {"units tenths", 8}}},
    {"61",
     3,
     {{"revenue code", 4}, {"HCPCS", 5}, {"modifier 1 of", 2}, {"modifier 2 of", 2}, {"units", 7}, {"FL49", 6},
      {"charges", 10}, {"non-covered", 10}, {"service date", 8}},
     {1, 2},
     {{"modifiers 3 and 4", 4}, {"units qualifier", 2}, {"procedure qualifier", 2}, {"through", 8}, {"assessment", 8},
      {"rate", 9}, {"line control", 30}, {"service tax", 11}, {"facility tax", 11}, {"units tenths", 8}}},
};

RecordLayout lineRecord(const LineRecord& l, bool version50, bool ansi) {
  Builder b;
  b.add("record ID", 2).add("sequence", version50 ? 2 : 3).add("patient control number", 20);
  // The ID is a char pointer; the string_view makes this a comparison of text and not of
  // addresses.
  const int filler = version50 ? 0 : std::string_view(l.id) == "50" ? 3 : 2;
  if (filler > 0) b.add("header blanks", filler);
  Group slot = l.slot;
  const int tail = l.tail[version50 ? 1 : 0];
  if (tail > 0) slot.push_back({"tail", tail});
  b.repeat(l.slots, slot);
  if (ansi) {
    // Record 50's second part holds four fields per slot.
    if (std::string_view(l.id) == "50") {
      // The four units qualifiers stand together at 193 to 200, ahead of the groups.
      b.repeat(l.slots, {l.parts[0]});
      b.repeat(l.slots, {l.parts[1], l.parts[2], l.parts[3], l.parts[4]});
      for (std::size_t i = 5; i < l.parts.size(); ++i) b.repeat(l.slots, {l.parts[i]});
    } else {
      b.parts(l.slots, l.parts);
    }
  }
  const std::string id = std::string(l.id) + (version50 ? "v50" : "");
  // The ANSI length is counted from the widths: 192 + 3 x 93 = 471 for records 60 and 61. The NSF
  // length is fixed, so a changed width there must be balanced by another to stay at 192.
  return {id, ansi ? OutputKind::Ansi : OutputKind::Nsf, ansi ? b.at - 1 : 192, b.fields};
}

Builder extensionHead() {
  Builder b;
  b.add("record ID", 2).add("line", 3).add("patient control number", 20);
  return b;
}

std::vector<RecordLayout> extensionRecords() {
  std::vector<RecordLayout> out;
  // Adds the same fields under both IDs; an empty ID is skipped, as for 66, which has no
  // counterpart. The length is given by hand and has to equal the sum of the widths, such as 25 +
  // 4 x 130 = 545 for 53 and 63.
  const auto both = [&](const char* fives, const char* sixes, int length, const Builder& b) {
    for (const char* id : {fives, sixes})
      if (*id != '\0') out.push_back({id, OutputKind::Ansi, length, b.fields});
  };
  both("53", "63", 545,
       extensionHead().repeat(4, {{"last name", 60}, {"first name", 35}, {"middle name", 25}, {"suffix", 10}}));
  both("54", "64", 112, extensionHead().add("type", 4).add("ID", 50).add("qualifier", 3).add("payer ID", 30));
  both("55", "65", 197,
       extensionHead().add("segment", 3).add("report type", 2).add("transmission code", 2).add("ID qualifier", 2)
           .add("note type", 3).add("text 1", 80).add("text 2", 80));
  both("", "66", 227,
       extensionHead().add("drug", 48).add("drug cost", 9).add("drug units", 10).add("drug unit type", 2)
           .add("prescription", 50).add("prescription type", 3).add("description", 80));
  both("57", "67", 44, extensionHead().add("blanks 26", 14).add("count", 5));
  both("58", "68", 307,
       extensionHead().add("blanks 26", 14).add("number", 5).add("other payer", 30).add("revenue code", 48)
           .add("procedure", 48).add("procedure type", 2).add("modifiers", 8).add("paid", 11).add("paid units", 11)
           .add("line reference", 6).add("paid date", 8).add("description", 80).add("patient owed", 11));
  both("59", "69", 339,
       extensionHead().add("blanks 26", 14).add("adjudication", 5).add("record number", 5)
           .repeat(10, {{"group", 2}, {"reason", 5}, {"amount", 11}, {"units", 11}}));
  return out;
}

}  // namespace

// Version 60 line records come in both kinds, version 50 ones only as NSF and the extension
// records only as ANSI. A test that asks for another pairing finds no layout here.
std::vector<RecordLayout> ClaimLineLayouts() {
  std::vector<RecordLayout> all;
  for (bool ansi : {false, true}) {
    all.push_back(occurrenceRecord(ansi));
    all.push_back(occurrenceContinuation(ansi));
    all.push_back(conditionValueRecord(ansi));
    for (const LineRecord& l : kLineRecords) all.push_back(lineRecord(l, false, ansi));
  }
  for (const LineRecord& l : kLineRecords) all.push_back(lineRecord(l, true, false));
  for (RecordLayout& layout : extensionRecords()) all.push_back(std::move(layout));
  return all;
}

}  // namespace instprepare::testing
