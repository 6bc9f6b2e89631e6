/*
 * Runs one table of mask, text and expected verdict through MatchesPictureMask. The rows cover
 * optional, repeated, grouped and escaped mask parts, and two masks cut short, which must give a
 * plain false.
 */
#include <gtest/gtest.h>

#include "dbaccess/datasets/picture_mask.h"

namespace dbaccess {
namespace {

TEST(DatasetsPictureMask, Table) {
    struct Case {
        const char* mask;
        const char* text;
        bool fits;
    } cases[] = {
        {"###-##-####", "123-45-6789", true},
        {"###-##-####", "123-45-678", false},
        {"###-##-####", "12a-45-6789", false},
        {"?#", "a1", true},
        {"&&", "Ab", true},
        {"@@", "1.", true},
        {"*#", "", true},
        {"*#", "2024", true},
        {"*3#", "123", true},
        {"*3#", "12", false},
        {"#[#]", "1", true},
        {"#[#]", "12", true},
        {"#[#]", "123", false},
        {"{Y,N}", "N", true},
        {"{Y,N}", "X", false},
        {"{YES,NO}", "NO", true},
        {";##", "#1", true},
        {"*{#,-}", "1-2-3", true},
        {"#[", "1", false},  // malformed
        {"{A,", "A", false},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports the failing rows
    // together, named by mask and text.
    for (const Case& c : cases) EXPECT_EQ(MatchesPictureMask(c.mask, c.text), c.fits) << c.mask << " / " << c.text;
}

}  // namespace
}  // namespace dbaccess
