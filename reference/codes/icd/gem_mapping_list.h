// The mapping chooser without its window: the mapping rows of one ICD-9
// code (ICDGEM in BY_SEQ order, descriptions from ICD10), the lines the list
// box shows, the tick rule, the Select rule and the result record.
#pragma once

#include <string>
#include <vector>

#include "reference/codes/icd/icd_records.h"

namespace reference::codes {

// One line of the list box: a header (Item -1) or a code line.
struct GEMLine {
  std::string Text;  // the header text ("" for a code line)
  int Item = -1;     // index into the mapping list
};

inline constexpr const char* kGEMNoDescription = "*** DESCRIPTION NOT AVAILABLE ***";

class GEMMappingList {
 public:
  // Reads the rows of the options' code and fills the lines.
  void Build(const TICDGEMSelectionOptions& Options);
  // The lines for rows already read (tests, and Build's second half).
  void Fill(std::vector<TGEMListItem> items, bool allowCombination);

  const std::vector<TGEMListItem>& Items() const { return items_; }
  const std::vector<GEMLine>& Lines() const { return lines_; }

  // A row whose choice list the Select rule cannot count is shown but
  // cannot be ticked.
  static bool Tickable(const TGEMListItem& item);
  // A click on line (or the selection moving onto it): the tick rule.
  void Tick(int line);
  bool SelectEnabled() const;
  // The result of closing with Select.
  void FillResults(TICDGEMSelectionResults& Results) const;

  // The indent of a line's text (headers) or of its check picture's column
  // (code lines), in pixels.
  int Indent(int line) const;

 private:
  std::vector<TGEMListItem> items_;
  std::vector<GEMLine> lines_;
};

// Step 1 of the chooser: every field of the result back to nothing chosen.
void ClearGEMResults(TICDGEMSelectionResults& Results);

}  // namespace reference::codes
