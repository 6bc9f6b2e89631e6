#!/usr/bin/env python3
"""The check of a test program's files: what two files may and may not both
define, with two small files written for each case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import test_program_names  # noqa: E402

FIRST = """\
#include <gtest/gtest.h>
namespace kestr::codes {
namespace {
struct Row {};
int Count() { return 1; }
}  // namespace
static int Local() { return 2; }
constexpr int kRows = 3;
class Shared;
std::string Declared(int a);
%s
}  // namespace kestr::codes
"""


def run(first, second):
    """The clashes of a program of two files, a.cpp and b.cpp."""
    with tempfile.TemporaryDirectory() as root:
        for name, body in (("a.cpp", first), ("b.cpp", second)):
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(body)
        return "\n".join(test_program_names.clashes("program", root, ["a.cpp", "b.cpp"]))


class TestProgramNames(unittest.TestCase):
    def test_file_local_names_may_meet(self):
        out = run(FIRST % "TEST(Rows, One) {}\nTEST_F(HeaderFixture, One) {}",
                  FIRST % "TEST(Rows, Two) {}\nTEST_F(HeaderFixture, Two) {}")
        self.assertEqual(out, "")

    def test_what_the_link_would_merge_is_named(self):
        table = [
            ("class Fixture : public ::testing::Test {\n int Rows() { return 1; }\n};", "kestr::codes::Fixture"),
            ("inline int Twice(int a) { return a + a; }", "kestr::codes::Twice"),
            ("template <typename T>\nT Half(T t) { return t / 2; }", "kestr::codes::Half"),
            ("TEST(Rows, One) {}", "the case Rows.One"),
        ]
        for code, named in table:
            with self.subTest(named):
                self.assertIn(named, run(FIRST % code, FIRST % code))

    def test_other_namespaces_keep_their_names_apart(self):
        other = (FIRST % "struct Fixture {};").replace("kestr::codes", "kestr::parties")
        self.assertEqual(run(FIRST % "struct Fixture {};", other), "")

    def test_a_suite_with_a_fixture_of_its_own_in_each_file(self):
        fixture = "namespace {\nclass Forms : public ::testing::Test {};\n}\nTEST_F(Forms, %s) {}"
        self.assertIn("the suite Forms", run(FIRST % (fixture % "Open"), FIRST % (fixture % "Close")))


if __name__ == "__main__":
    unittest.main()
