/*
 * Rewrites a Delphi edit mask character by character in QLineEdit's mask syntax. SplitEditMask
 * supplies the pattern and the blank character, which follows the result after a semicolon; an
 * empty pattern returns an empty string before that.
 */
#include "dbaccess/controls/edit_mask.h"

#include "dbaccess/mask_text.h"

namespace dbaccess {

std::string QtInputMask(std::string_view delphiMask) {
    const EditMaskParts parts = SplitEditMask(delphiMask);
    const std::string_view body = parts.pattern;
    const char blank = parts.blank;
    if (body.empty()) return {};
    std::string out;
    out.reserve(body.size() * 2 + 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        switch (c) {
            // 0 and 9 change places, because Qt reads 9 as a required digit and 0 as an optional
            // one: "(999)" becomes "(000)".
            case '0': out += '9'; break;
            case '9': out += '0'; break;
            case '#': out += '#'; break;
            case 'L': out += 'A'; break;
            case 'l': out += 'a'; break;
            case 'A': out += 'N'; break;
            case 'a': out += 'n'; break;
            case 'C': out += 'X'; break;
            case 'c': out += 'x'; break;
            case '>':
            case '<': out += c; break;
            case '!': break;  // leading blanks: Qt has no counterpart
            case '\\':
                // A backslash that ends the pattern has nothing to escape and is dropped.
                if (i + 1 < body.size()) {
                    out += '\\';
                    out += body[++i];
                }
                break;
            default:
                // Qt's own mask characters must be escaped to stay literal.
                if (std::string_view("AaNnXx90Dd#HhBb><!{}[]\\").find(c) != std::string_view::npos) out += '\\';
                out += c;
                break;
        }
    }
    out += ';';
    out += blank;
    return out;
}

}  // namespace dbaccess
