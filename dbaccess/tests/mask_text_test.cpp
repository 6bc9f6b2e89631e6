#include "dbaccess/mask_text.h"

#include <gtest/gtest.h>

namespace dbaccess {
namespace {

TEST(MaskText, TheFieldsOfAMask) {
    const struct {
        const char* mask;
        const char* pattern;
        bool keeps;
        char blank;
    } cases[] = {{"99999-9999;0;_", "99999-9999", false, '_'},
                 {"(999) 999-9999;1;_", "(999) 999-9999", true, '_'},
                 {"0LlAaCc;0; ", "0LlAaCc", false, ' '},
                 {"(999) 999-9999", "(999) 999-9999", true, '_'},
                 {"", "", true, '_'}};
    for (const auto& c : cases) {
        const EditMaskParts p = SplitEditMask(c.mask);
        EXPECT_EQ(p.pattern, c.pattern) << c.mask;
        EXPECT_EQ(p.keepsLiterals, c.keeps) << c.mask;
        EXPECT_EQ(p.blank, c.blank) << c.mask;
    }
}

// What a masked edit's shown text is worth: the places only when the mask
// does not keep its literals, the shown text when it does, "" for nothing
// but literals and blanks either way; a value already without its literals
// reads the same, and an escaped literal is a literal.
TEST(MaskText, TheValueOfAShownText) {
    const struct {
        const char *mask, *shown, *value;
    } cases[] = {
        {"99999-9999;0;_", "12345-6789", "123456789"},
        {"99999-9999;0;_", "12345-    ", "12345"},
        {"99999-9999;0;_", "     -    ", ""},
        {"99999-9999;0;_", "12345-____", "12345"},
        {"99999-9999;0;_", "123456789", "123456789"},
        {"99999-9999;0;_", "12345", "12345"},
        {"99999\\-9999;0;_", "12345-6789", "123456789"},
        {"99999\\-9999;0;_", "     -    ", ""},
        {"99999\\-9999;1;_", "12345-6789", "12345-6789"},
        {"(999) 999-9999;0;_", "(512) 555-0102", "5125550102"},
        {"(999) 999-9999;0;_", "(   )    -    ", ""},
        {"(999) 999-9999;0;_", "(512) 555-    ", "512555"},
        {"(999) 999-9999;1;_", "(   )    -    ", ""},
        {"(999) 999-9999;1;_", "(512) 555-0102", "(512) 555-0102"},
        {"99/99/9999;1;_", "  /  /    ", ""},
        {"99/99/9999;1;_", "02/30/2026", "02/30/2026"},
        {"", "12345-", "12345-"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskedValue(c.mask, c.shown), c.value) << c.mask << " '" << c.shown << "'";
}

}  // namespace
}  // namespace dbaccess
