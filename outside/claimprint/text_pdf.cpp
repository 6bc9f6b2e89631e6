/*
 * Builds a PDF in memory as one string. The drawing calls append content operators to the last
 * page's string, and Bytes wraps those strings in numbered objects followed by a cross-reference
 * table. Callers measure y down from the top while PDF measures it up from the bottom, so each
 * drawing call flips it. TextPdf lays plain lines out on top of these calls.
 */
#include "outside/claimprint/text_pdf.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace outside::claimprint {
namespace {

// With 12 points a line from 54, the last baseline is 54 + 12 * 55 = 714, inside the 792 point
// page.
constexpr std::size_t kLinesPerPage = 56;

std::string escaped(const std::string& line) {
  std::string out;
  for (const char c : line) {
    // Without the unsigned cast, Windows-1252 bytes from 128 up could be negative and be blanked
    // as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

// Drawing before any NewPage starts the first page by itself.
std::string& PdfPages::current() {
  if (pages_.empty()) pages_.emplace_back();
  return pages_.back();
}

void PdfPages::NewPage() { pages_.emplace_back(); }

void PdfPages::Text(double x, double y, const std::string& text, double size) {
  current() += "BT /F1 " + number(size) + " Tf " + number(x) + " " + number(kHeight - y) + " Td (" + escaped(text) +
               ") Tj ET\n";
}

void PdfPages::Line(double x1, double y1, double x2, double y2, double width) {
  current() += number(width) + " w " + number(x1) + " " + number(kHeight - y1) + " m " + number(x2) + " " +
               number(kHeight - y2) + " l S\n";
}

void PdfPages::Box(double x, double y, double w, double h, double width) {
  // PDF places a rectangle by its lower left corner, hence the extra - h.
  current() += number(width) + " w " + number(x) + " " + number(kHeight - y - h) + " " + number(w) + " " +
               number(h) + " re S\n";
}

std::string PdfPages::Bytes() const {
  const std::vector<std::string> none{std::string()};
  const std::vector<std::string>& pages = pages_.empty() ? none : pages_;
  // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Page p is object 4 + 2p and its content 5 + 2p, so the second page is 6 and 7; the push order
  // below must keep to this.
  for (std::size_t p = 0; p < pages.size(); ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  for (std::size_t p = 0; p < pages.size(); ++p) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(5 + 2 * p) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(pages[p].size()) + " >>\nstream\n" + pages[p] + "endstream");
  }
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the byte position where "N 0 obj" starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    std::string n = std::to_string(offset);
    // Each entry must be exactly 20 bytes: ten digits, five digits, the letter, the spaces and the
    // line end.
    pdf += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string TextPdf(const std::vector<std::string>& lines) {
  PdfPages pdf;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % kLinesPerPage == 0) pdf.NewPage();
    pdf.Text(54, 54 + 12.0 * static_cast<double>(i % kLinesPerPage), lines[i]);
  }
  return pdf.Bytes();
}

}  // namespace outside::claimprint
