// The edits of the submitter form as a control table: the field, the page
// of each claim kind it sits on, its caption and entry width, and the
// LinkedField through which the edit rules, lookup lists and field hints of
// the claim kind find it. The form's pages and the error list's weights
// follow from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference::parties::submitters {

// The pages of one claim kind in the page control's order (General and
// Local are shared by both kinds).
enum class SubmitterPage : std::uint8_t {
  General,
  Prepare,
  AnsiInfo,
  AnsiInfo2,
  AnsiInfo3,
  AnsiInfo4,
  Local,
  Advanced1,
  Advanced2,
  Advanced3,
  Advanced4,
  Advanced5,
  Advanced6,
  Advanced7,
};
inline constexpr int kInstitutionalAdvancedPages = 7;
inline constexpr int kProfessionalAdvancedPages = 6;

// "General", "Prepare", "ANSI Info (2)", "Advanced (3)" ...
std::string PageCaption(SubmitterPage page);
bool IsAdvanced(SubmitterPage page);
SubmitterPage AdvancedPage(int n);  // 1-7
int AdvancedNumber(SubmitterPage page);

// Which page control entry an edit sits on: General and Local are one
// page; the others exist once per claim kind.
enum class ControlKind : char { Shared = ' ', Institutional = 'U', Professional = '1' };

struct SubmitterControl {
  std::string Field;
  ControlKind Kind = ControlKind::Shared;
  SubmitterPage Page = SubmitterPage::General;
  bool InGroup = false;  // inside the page's group box
  std::string Caption;
  int Width = 0;  // entry length; 0: the field's width
  // Field, with "(1)" on an institutional and "(2)" on a professional page
  // when both kinds have an edit for the field. The local edits get theirs
  // when the form is made.
  std::string LinkedField;
  bool Secret = false;  // echoes as a password
  bool Version = false; // an ANSI version edit
};

// Every edit, both kinds, in tab order per page.
const std::vector<SubmitterControl>& SubmitterControls();

// The edits of one form: the shared ones and those of its claim kind, the
// local edits' LinkedField with the kind's suffix.
std::vector<SubmitterControl> ControlsOfKind(bool institutional);

// The fields a copy leaves blank besides the key: every field with an edit
// on an Advanced page of either kind.
std::vector<std::string> AdvancedFields();

// The error list weight of a container.
std::int64_t ContainerWeight(ControlKind kind, SubmitterPage page, bool inGroup);

// The field name of a LinkedField ("S_SUBERRS(1)" gives "S_SUBERRS").
std::string FieldOfLinked(const std::string& linkedField);

}  // namespace reference::parties::submitters
