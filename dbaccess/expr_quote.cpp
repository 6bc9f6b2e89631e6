/*
 * Turns any text into dBASE string literals by cutting it greedily: a piece grows until the next
 * character would use up the last free delimiter, then a new piece starts at that character. For
 * example a'b"c]d becomes [a'b"c]+']d'. Empty text gives ''.
 */
#include "dbaccess/expr_quote.h"

namespace dbaccess {

namespace {

struct Delimiters {
    bool single = false, dbl = false, bracket = false;
    bool exhausted() const { return single && dbl && bracket; }
    void note(char c) {
        if (c == '\'') single = true;
        if (c == '"') dbl = true;
        // Only the closing bracket matters, since that is what would end a bracketed literal.
        if (c == ']') bracket = true;
    }
};

// Needs a piece that lacks at least one delimiter; the brackets are used without a test because
// the caller cuts in time.
std::string literal(std::string_view piece, const Delimiters& used) {
    if (!used.single) return "'" + std::string(piece) + "'";
    if (!used.dbl) return "\"" + std::string(piece) + "\"";
    return "[" + std::string(piece) + "]";
}

}  // namespace

std::string QuoteExprText(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    Delimiters used;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tried on a copy, so that used still describes the piece without this character when the
        // cut is made.
        Delimiters next = used;
        next.note(text[i]);
        if (next.exhausted()) {
            if (!out.empty()) out += "+";
            out += literal(text.substr(start, i - start), used);
            start = i;
            used = Delimiters();
            used.note(text[i]);
        } else {
            used = next;
        }
    }
    if (!out.empty()) out += "+";
    out += literal(text.substr(start), used);
    return out;
}

}  // namespace dbaccess
