/*
 * Moves the line rows of one request between the lines table and the form's buffer. Loading walks
 * the rows under the EL_REQNUM tag, puts each in the slot of its line number and locks it. Saving
 * follows the plan of NumberLinesAtSave, deleting rows first and then renumbering the others. The
 * record numbers kept in the buffer tie the two steps together.
 */
#include "eligibility/document/request_lines.h"

#include <algorithm>

#include "dbaccess/cb_table.h"
#include "platform/engine/include/engine4.h"

namespace eligibility::document {

namespace {

constexpr std::size_t kBlock = 4;

std::string Trimmed(const char* text) {
  std::string s(text ? text : "");
  // For blanks only the search gives npos, and npos + 1 is 0, so the whole text goes.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return s;
}

std::string EngineText(CODE4 engine, int rc) {
  const char* text = error4text(engine, rc);
  return text ? text : "";
}

}  // namespace

// A count of 5 on an empty buffer takes two rounds, to 4 and then 8 slots.
void GrowLineBuffer(LineBuffer& buffer, std::size_t count) {
  while (buffer.size() < count) buffer.resize(buffer.size() + kBlock);
}

bool LoadRequestLineRows(dbaccess::TCBTable& lines, long request, LineBuffer& buffer,
                         const DatabaseErrorReport& report) {
  lines.SetTag("EL_REQNUM");
  const std::string key = std::to_string(request);
  lines.SetScope(key, key);
  const DATA4 d = lines.DataHandle();
  const CODE4 engine = lines.EngineHandle();
  bool ok = true;
  for (lines.GoTop(); ok && !lines.Eof(); lines.Skip(1)) {
    const long number = static_cast<long>(f4long(d4field(d, "EL_LINE")));
    // Must come before the growth and the index number - 1, which a 0 would put outside the
    // buffer.
    if (!IsValidLineNumber(number)) {
      report(InvalidLineNumberMessage(request, number));
      ok = false;
      break;
    }
    GrowLineBuffer(buffer, static_cast<std::size_t>(number));
    RequestLine& slot = buffer[static_cast<std::size_t>(number - 1)];
    slot = RequestLine{};
    slot.recNo = lines.RecNo();
    for (std::string_view f : kLineHeldFields) slot.set(f, Trimmed(f4str(d4field(d, std::string(f).c_str()))));
    if (const int rc = d4lock(d, slot.recNo); rc != 0) {
      const int code = rc < 0 ? rc : code4errorCode(engine, 0);
      report("Eligibility Request Lines lock failed (update) ... rc = " + std::to_string(code) + " [" +
             EngineText(engine, code) + "].");
      ok = false;
    }
  }
  lines.ClearScope();
  code4errorCode(engine, 0);
  return ok;
}

bool NumberRequestLineRows(dbaccess::TCBTable& lines, LineBuffer& buffer) {
  const LineNumbering plan = NumberLinesAtSave(buffer);
  bool ok = true;
  for (const std::int32_t recNo : plan.deleted) {
    lines.Go(recNo);
    if (!lines.ValidRecord()) continue;
    lines.Delete();
    lines.FlushRecord();
  }
  for (const auto& [recNo, number] : plan.numbers) {
    lines.Go(recNo);
    if (static_cast<int>(f4long(d4field(lines.DataHandle(), "EL_LINE"))) == number) continue;
    lines.ReplaceInteger("EL_LINE", number);
    lines.FlushRecord();
    if (code4errorCode(lines.EngineHandle(), 0) < 0) ok = false;
  }
  LineBuffer kept;
  for (RequestLine& l : buffer)
    if (l.recNo > 0 && IsActiveLine(l)) kept.push_back(std::move(l));
  buffer = std::move(kept);
  return ok;
}

}  // namespace eligibility::document
