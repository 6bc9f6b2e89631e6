/*
 * Checks the PDF writer from the outside: the text goes through TextPdf, then the pdftotext
 * program reads it back.
 */
#include "outside/claimprint/text_pdf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace outside::claimprint {
namespace {

// Failures show up as text that can't match: "?" when no temporary file can be made, and an empty
// string when pdftotext does not run.
std::string pdfToText(const std::string& pdf) {
  char name[] = "/tmp/kestr-textpdf-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "?";
  close(fd);
  std::ofstream(name, std::ios::binary) << pdf;
  const std::string command = std::string("pdftotext -layout ") + name + " -";
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  std::remove(name);
  return text;
}

// Brackets and backslashes survive, and the lines run on to a second page.
TEST(TextPdf, ReadsBackLineForLineAcrossPages) {
  std::vector<std::string> lines{"Claim (12) \\ done", "Patient: O'Neil, Ann"};
  for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i));
  const std::string text = pdfToText(TextPdf(lines));
  EXPECT_NE(text.find("Claim (12) \\ done"), std::string::npos) << text;
  EXPECT_NE(text.find("Patient: O'Neil, Ann"), std::string::npos);
  EXPECT_NE(text.find("line 59"), std::string::npos);
  EXPECT_NE(text.find('\f'), std::string::npos);  // a page break
}

}  // namespace
}  // namespace outside::claimprint
