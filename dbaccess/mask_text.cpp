/*
 * Takes an edit mask apart and uses it to turn a shown text back into its stored value.
 * SplitEditMask cuts the mask at its semicolons; MaskedValue then steps through the pattern and
 * the text with separate indexes, since literals may be missing from the text.
 */
#include "dbaccess/mask_text.h"

namespace dbaccess {

namespace {

// A field past the last semicolon comes back empty, just as one written empty does, so
// SplitEditMask leaves its defaults in place.
std::string_view Field(std::string_view mask, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t semi = mask.find(';', start);
        if (semi == std::string_view::npos) return {};
        start = semi + 1;
    }
    const std::size_t end = mask.find(';', start);
    return mask.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

EditMaskParts SplitEditMask(std::string_view delphiMask) {
    EditMaskParts parts;
    // The pattern is a view into the caller's mask, which must outlive the parts.
    parts.pattern = Field(delphiMask, 0);
    const std::string_view keep = Field(delphiMask, 1);
    parts.keepsLiterals = keep != "0";
    const std::string_view blank = Field(delphiMask, 2);
    if (!blank.empty()) parts.blank = blank.front();
    return parts;
}

bool IsMaskPlace(char c) { return std::string_view("09#LlAaCc").find(c) != std::string_view::npos; }

std::string MaskedValue(std::string_view delphiMask, std::string_view shown) {
    const EditMaskParts parts = SplitEditMask(delphiMask);
    if (parts.pattern.empty()) return std::string(shown);
    std::string value;
    bool typed = false;
    std::size_t at = 0;
    for (std::size_t m = 0; m < parts.pattern.size() && at < shown.size(); ++m) {
        char ch = parts.pattern[m];
        if (ch == '>' || ch == '<' || ch == '!') continue;
        const bool escaped = ch == '\\' && m + 1 < parts.pattern.size();
        if (escaped) ch = parts.pattern[++m];
        // With "99999-9999;0;_" the text "12345-67__" drops the hyphen, reads each underscore as a
        // blank and ends as "1234567".
        if (escaped || !IsMaskPlace(ch)) {
            if (shown[at] != ch) continue;
            ++at;
            if (parts.keepsLiterals) value += ch;
            continue;
        }
        const char c = shown[at] == parts.blank ? ' ' : shown[at];
        ++at;
        typed = typed || c != ' ';
        value += c;
    }
    // What is left past the mask (a text set while there was none) stays.
    if (at < shown.size()) {
        typed = typed || !Blank(shown.substr(at));
        value.append(shown.substr(at));
    }
    // Kept literals can leave value non-empty although nothing was typed.
    if (!typed) return {};
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

}  // namespace dbaccess
