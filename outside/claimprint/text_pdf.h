// A plain PDF of text, lines and boxes: Courier on letter pages, no images,
// no fonts embedded; enough for a readable sheet or form that any PDF
// reader (and pdftotext) opens.
#pragma once

#include <string>
#include <vector>

namespace outside::claimprint {

// Pages drawn one after the other; positions in points from the page's top
// left corner (612 x 792). Text is Windows-1252.
class PdfPages {
 public:
  static constexpr double kWidth = 612, kHeight = 792;

  void NewPage();
  void Text(double x, double y, const std::string& text, double size = 10);
  void Line(double x1, double y1, double x2, double y2, double width = 0.5);
  void Box(double x, double y, double w, double h, double width = 0.5);
  std::size_t PageCount() const { return pages_.size(); }
  // The file's bytes; at least one (empty) page.
  std::string Bytes() const;

 private:
  std::string& current();
  std::vector<std::string> pages_;
};

// Lines of text, 56 to a page.
std::string TextPdf(const std::vector<std::string>& lines);

}  // namespace outside::claimprint
