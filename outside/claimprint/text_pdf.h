// A plain PDF of text lines: Courier on letter pages, no images, no fonts
// embedded; enough for a readable sheet that any PDF reader (and pdftotext)
// opens.
#pragma once

#include <string>
#include <vector>

namespace outside::claimprint {

// The file's bytes; lines are Windows-1252 text, 56 to a page.
std::string TextPdf(const std::vector<std::string>& lines);

}  // namespace outside::claimprint
