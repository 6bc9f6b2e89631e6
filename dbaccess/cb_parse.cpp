/*
 * Splits a line into a keyword and arguments, then converts each argument when asked. SetLine
 * stores the text and Parse must follow it before anything can be read. Arguments report failed
 * conversions through their parser, so the parser must stay alive and in place as long as they do.
 * With RaiseErrors off, a failed conversion gives false, 0, an empty string or a blank.
 */
#include "dbaccess/cb_parse.h"

#include <cctype>

#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/number_text.h"

namespace dbaccess {

namespace {

// "Without its blanks": leading and trailing ones, as Trim takes them.
std::string withoutBlanks(const std::string& s) { return TrimBlanks(s); }

std::string upper(std::string s) {
    // The cast matters: toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

char TArgument::ArgType() const {
    // Quotes decide first: '5' is C, while 'TRUE' and an empty '' are S. Only unquoted text is
    // trimmed and tested for L or I.
    if (Quoted) return Text.size() == 1 ? 'C' : 'S';
    const std::string bare = withoutBlanks(Text);
    const std::string up = upper(bare);
    if (up == "TRUE" || up == "FALSE") return 'L';
    if (IsIntegerText(bare)) return 'I';
    return 'U';
}

bool TArgument::AsBoolean() const {
    const std::string up = upper(withoutBlanks(Text));
    if (up == "TRUE") return true;
    if (up == "FALSE") return false;
    Owner->Error(3, "Argument " + std::to_string(Index) + " should be boolean.");
    return false;
}

int TArgument::AsInteger() const {
    if (ArgType() == 'I') return platform::delphi::StrToInt(withoutBlanks(Text));
    Owner->Error(4, "Argument " + std::to_string(Index) + " should be an integer.");
    return 0;
}

void TArgument::AsString(std::string& Value) const {
    const char t = ArgType();
    if (t == 'C' || t == 'S') {
        Value = Text;
        return;
    }
    Value.clear();
    Owner->Error(5, "Argument " + std::to_string(Index) + " should be a string.");
}

std::string TArgument::AsString() const {
    std::string v;
    AsString(v);
    return v;
}

char TArgument::AsChar() const {
    if (ArgType() == 'C') return Text[0];
    Owner->Error(7, "Argument " + std::to_string(Index) + " should be a character.");
    return ' ';
}

void TCBParse::SetLine(const std::string& line) {
    Clear();
    Line = line;
}

// Destroys the arguments, so pointers from GetArgument end here, and with SetLine and Parse as
// well. ErrorCode keeps its last value.
void TCBParse::Clear() {
    Keyword.clear();
    Arguments.clear();
}

void TCBParse::Error(int code, const std::string& text) {
    ErrorCode = code;
    if (RaiseErrors) throw ECBParseError(text);
}

// Reads one character at a time. KEY('a,b', 5) x gives keyword KEY, the quoted argument a,b and
// the unquoted argument " 5"; the text after the closing bracket is never read.
void TCBParse::Parse() {
    Clear();
    bool inArgs = false, closed = false, inString = false, comment = false, quoted = false;
    std::string current;
    auto addArgument = [&] {
        Arguments.push_back(std::make_unique<TArgument>(this, current, quoted, static_cast<int>(Arguments.size()) + 1));
        current.clear();
        quoted = false;
    };
    for (char c : Line) {
        if (c == '(' && !inString && !comment) {
            inArgs = true;
        } else if (!inArgs) {
            Keyword += c;
            // Only a star that comes first, blanks aside, makes a comment; the rest of the line is
            // then skipped.
            if (withoutBlanks(Keyword) == "*") comment = true;
        } else if (c == '\'') {
            if (inString) {
                inString = false;
            } else {
                // Blanks before an opening quote are dropped; other text there is error 8.
                if (!withoutBlanks(current).empty()) Error(8, "Invalid parameter.");
                current.clear();
                quoted = true;
                inString = true;
            }
        } else if (inString) {
            current += c;
        } else if (c == ')') {
            // The bracket always closes an argument, so KEY() yields one empty unquoted argument.
            addArgument();
            closed = true;
        } else if (c == ',') {
            addArgument();
        } else {
            current += c;
        }
        if (comment || (inArgs && closed)) break;
    }
    if (comment) return;
    if (inArgs && !closed) Error(1, "Unterminated argument list.");
    // An open string means an open list too. With RaiseErrors on, error 1 is thrown first; with it
    // off, code 2 replaces code 1.
    if (inString) Error(2, "Unterminated string argument.");
}

void TCBParse::GetKeyword(std::string& Text) const { Text = upper(TrimBlanks(Keyword)); }

std::string TCBParse::GetKeyword() const {
    std::string k;
    GetKeyword(k);
    return k;
}

TArgument* TCBParse::GetArgument(int N) {
    if (N >= 1 && N <= static_cast<int>(Arguments.size())) return Arguments[static_cast<std::size_t>(N) - 1].get();
    Error(6, "Not enough arguments supplied.");
    return nullptr;
}

}  // namespace dbaccess
