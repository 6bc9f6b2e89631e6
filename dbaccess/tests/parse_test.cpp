/*
 * Checks how a dictionary line is split into a keyword and typed arguments, how the arguments
 * convert, and which error codes result. The parser is used in order: SetLine, Parse, then the
 * keyword, the arguments and ErrorCode. Errors are tried both raised and quiet, because the code
 * left behind can differ.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_parse.h"
#include "platform/delphi/errors.h"

namespace dbaccess {
namespace {

// The types string holds one letter per argument, so comparing it checks their number and order as
// well.
struct Parsed {
    std::string keyword;
    std::vector<std::string> texts;
    std::string types;
};

// Copies texts and type letters out, because the parser is a local that ends with this call.
Parsed parse(const std::string& line) {
    TCBParse p;
    p.SetLine(line);
    p.Parse();
    Parsed r{p.GetKeyword(), {}, {}};
    for (const auto& a : p.Arguments) {
        r.texts.push_back(a->Text);
        r.types += a->ArgType();
    }
    return r;
}

// Quoted text is S, or C when it is a single character; TRUE and false are L. Digits, blanks and a
// minus sign give I, even for "12 3" or a lone blank, while 1.5 falls to U. Text right after a
// closing quote is joined on, so 'abc'def becomes abcdef. The first closing bracket outside quotes
// ends the list, so ((a),b) yields just "a".
TEST(DbaccessArgumentParser, SplitsKeywordAndTypedArguments) {
    struct Case {
        const char* line;
        const char* keyword;
        std::vector<std::string> texts;
        const char* types;
    } cases[] = {
        {"DEFINEFIELD('NAME','C',30,0)", "DEFINEFIELD", {"NAME", "C", "30", "0"}, "SCII"},
        {"NOPACK", "NOPACK", {}, ""},
        {"  definetag('T','A+B','',TRUE, false ) trailing", "DEFINETAG", {"T", "A+B", "", "TRUE", " false "}, "CSSLL"},
        {"X('abc'def)", "X", {"abcdef"}, "S"},
        {"X(12 3, ,-4,1.5)", "X", {"12 3", " ", "-4", "1.5"}, "IIIU"},
        {"X((a),b)", "X", {"a"}, "U"},
    };
    for (const Case& c : cases) {
        const Parsed r = parse(c.line);
        EXPECT_EQ(r.keyword, c.keyword) << c.line;
        EXPECT_EQ(r.texts, c.texts) << c.line;
        EXPECT_EQ(r.types, c.types) << c.line;
    }
}

TEST(DbaccessArgumentParser, CommentLinesIgnoreWhatFollows) {
    // The open bracket and the open quotes would be errors on an ordinary line.
    for (const char* line : {"  * note (unbalanced", "*DEFINEFILE('x", " * it's"}) {
        TCBParse p;
        p.SetLine(line);
        EXPECT_NO_THROW(p.Parse()) << line;
        EXPECT_EQ(p.ErrorCode, 0) << line;
        EXPECT_EQ(p.GetKeyword().substr(0, 1), "*") << line;
    }
}

// Raising stops at the first error, while a quiet parse runs on and a later code can replace it.
// For 'NAME,'C') the raised code is 8, but the quiet parse ends with 2.
TEST(DbaccessArgumentParser, LineErrorsWithAndWithoutRaising) {
    struct Case {
        const char* line;
        int raisedCode;
        const char* message;
        int quietCode;
    } cases[] = {
        {"DEFINETAG('A',B", 1, "Unterminated argument list.", 1},
        {"DEFINETAG('A','B", 1, "Unterminated argument list.", 2},
        {"DEFINEFIELD('NAME,'C')", 8, "Invalid parameter.", 2},
        {"X(x'abc')", 8, "Invalid parameter.", 8},
    };
    for (const Case& c : cases) {
        TCBParse p;
        p.SetLine(c.line);
        try {
            p.Parse();
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const ECBParseError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.line;
        }
        // The code is set on the parser as well as thrown, so it can still be read after the
        // exception is caught.
        EXPECT_EQ(p.ErrorCode, c.raisedCode) << c.line;
        TCBParse quiet;
        quiet.RaiseErrors = false;
        quiet.SetLine(c.line);
        quiet.Parse();
        EXPECT_EQ(quiet.ErrorCode, c.quietCode) << c.line;
    }
}

TEST(DbaccessArgumentParser, ArgumentConversions) {
    TCBParse p;
    p.SetLine("X('ab','c',TRUE,42,zz, 1 2 )");
    p.Parse();
    // Arguments are numbered from 1.
    EXPECT_EQ(p.GetArgument(1)->AsString(), "ab");
    EXPECT_EQ(p.GetArgument(2)->AsChar(), 'c');
    EXPECT_TRUE(p.GetArgument(3)->AsBoolean());
    EXPECT_EQ(p.GetArgument(4)->AsInteger(), 42);

    struct Failure {
        std::function<void()> run;
        int code;
        const char* message;
    } failures[] = {
        {[&] { p.GetArgument(1)->AsBoolean(); }, 3, "Argument 1 should be boolean."},
        {[&] { p.GetArgument(5)->AsInteger(); }, 4, "Argument 5 should be an integer."},
        {[&] { p.GetArgument(4)->AsString(); }, 5, "Argument 4 should be a string."},
        {[&] { p.GetArgument(9); }, 6, "Not enough arguments supplied."},
        {[&] { p.GetArgument(1)->AsChar(); }, 7, "Argument 1 should be a character."},
    };
    // The failures share one parser, so each has to overwrite the code left by the one before it.
    for (const Failure& f : failures) {
        try {
            f.run();
            ADD_FAILURE() << f.message;
        } catch (const ECBParseError& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
        EXPECT_EQ(p.ErrorCode, f.code) << f.message;
    }
    // Inner blanks pass the character test but are no integer.
    EXPECT_EQ(p.GetArgument(6)->ArgType(), 'I');
    EXPECT_THROW(p.GetArgument(6)->AsInteger(), platform::delphi::EConvertError);
    p.RaiseErrors = false;
    // With raising off, a missing argument gives a null pointer and code 6, so the pointer must be
    // tested before use.
    EXPECT_EQ(p.GetArgument(7), nullptr);
    EXPECT_EQ(p.ErrorCode, 6);
}

}  // namespace
}  // namespace dbaccess
