// The diagnosis code checks of the professional header: which code set the
// claim uses, where a changed code was found (the per-diagnosis version
// indicators of C_DIAGVS), and the jump from diagnosis 8 to the page of
// diagnoses 9-12 and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "claims/professional/lines/entry_ports.h"

namespace claims::professional::lines {

inline constexpr std::uint8_t kIcd9 = 1, kIcd10 = 2;

class DiagnosisChecks {
 public:
  explicit DiagnosisChecks(EntryPorts& ports) : p_(ports) {}

  void DiagEnter();
  void DiagChange(std::string_view control);
  // 1 or 2 for the claim, or the version found last when no rule decides.
  std::uint8_t DecideClaimIcdVersion() const;
  // The indicator of the diagnosis named by a LinkedField ("C_DIAG3"),
  // trimmed; "" past the end of the text.
  std::string GetDiagVersionIndicator(std::string_view linkedField) const;
  void SetDiagVersionIndicator(std::string_view linkedField, std::string_view value);
  bool AnyDiagCode9To12Filled() const;
  void DiagIcdCheckExit(std::string_view control);
  void DiagCode8Exit();
  void DiagCode12Exit();

  // Attaches the enter, change and exit handlers of the twelve edits.
  void Register(framework::HandlerBinder& binder);

 private:
  EntryPorts& p_;
};

// The diagnosis number of "C_DIAGn" (0 when there is none).
int DiagnosisNumber(std::string_view linkedField);

}  // namespace claims::professional::lines
