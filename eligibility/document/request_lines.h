// The line rows of one request in the entry form's lines table: loading
// them into the form's buffer under record locks, and numbering them at
// save.
#pragma once

#include <functional>
#include <string>

#include "eligibility/document/request_document.h"

namespace dbaccess {
class TCBTable;
}

namespace eligibility::document {

using DatabaseErrorReport = std::function<void(const std::string& message)>;

// Slot EL_LINE - 1 of buffer gets each row of request (the buffer grows in
// blocks of four; missing numbers leave empty slots), and every row is
// locked. A line number outside 1..500 or a refused lock stops the load:
// false after report.
bool LoadRequestLineRows(dbaccess::TCBTable& lines, long request, LineBuffer& buffer,
                         const DatabaseErrorReport& report);

// Grows the buffer by blocks of four until it has at least count slots.
void GrowLineBuffer(LineBuffer& buffer, std::size_t count);

// Deletes the rows of lines that no longer count and writes EL_LINE 1, 2,
// 3 ... into the others in buffer order; the buffer then holds the counted
// lines only, in that order. The rows are the form's, locked. False when a
// row could not be written (those before it are).
bool NumberRequestLineRows(dbaccess::TCBTable& lines, LineBuffer& buffer);

}  // namespace eligibility::document
