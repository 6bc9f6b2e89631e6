// Which code set buttons of the ANSI code set window are enabled, from the
// site settings: the service types with either 270 eligibility setting, the
// claim status responses with 276 support, or with 277 acknowledgments and
// a 5010 production setting. The other three are always enabled.
#pragma once

namespace core {
struct Settings;
}

namespace reference::codes::ansi {

struct TAnsiCodeSetButtons {
  bool Taxonomy = true, ClaimAdjReason = true, RemitRemark = true;
  bool EligServiceType = false, ClaimStatusResponse = false;
};

TAnsiCodeSetButtons AnsiCodeSetButtons(const core::Settings& settings);

}  // namespace reference::codes::ansi
