/*
 * Validates the texts of the advanced filter dialogs one rule at a time and stops at the first
 * that fails, returning its message and the control to focus. Numbers go through one strict
 * reader, which the pair check and the unpaid days share. Passing texts may be changed in place:
 * serials are padded and a blank provider loses its record sequence.
 */
#include "claims/operations/list/advanced/advanced_filter_checks.h"

#include <cctype>

#include "common/text_util.h"
#include "dbaccess/typed_text.h"
#include "platform/delphi/format.h"

namespace claims::operations::list::advanced {

namespace {

// Both of a pair are checked, from first; the refusal names the from field.
template <typename Valid>
bool PairValid(const std::string& from, const std::string& thru, Valid valid) {
  // Each end is judged on its own; a blank one is skipped, so a single end may be given.
  for (const std::string* text : {&from, &thru}) {
    if (common::TrimView(*text).empty()) continue;
    const std::optional<long long> n = ReadWholeNumber(*text);
    if (!n || !valid(*n)) return false;
  }
  return true;
}

}  // namespace

std::optional<long long> ReadWholeNumber(std::string_view text) {
  const std::string_view t = common::TrimView(text);
  std::size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) i = 1;
  // Catches an empty text and a lone sign, and the limit of 12 digits keeps the sum below far from
  // overflowing.
  if (i == t.size() || t.size() - i > 12) return std::nullopt;
  long long value = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    value = value * 10 + (t[i] - '0');
  }
  return negative ? -value : value;
}

std::optional<AdvancedFilterRefusal> CheckSerialsAndBatches(std::string& serialFrom, std::string& serialThru,
                                                            const std::string& batchFrom,
                                                            const std::string& batchThru) {
  if (!PairValid(serialFrom, serialThru, [](long long n) { return n >= 1 && n <= 999999; }))
    return AdvancedFilterRefusal{std::string(kSerialMessage), "CSelTransmitFromSerialNo"};
  // A blank end reads as no number and stays blank, while 42 becomes 000042. The range check above
  // makes the cast to int lossless. A batch refused below still leaves the serials padded.
  for (std::string* serial : {&serialFrom, &serialThru})
    if (const auto n = ReadWholeNumber(*serial)) *serial = platform::delphi::Format("%6.6d", static_cast<int>(*n));
  if (!PairValid(batchFrom, batchThru, [](long long n) { return n > 0; }))
    return AdvancedFilterRefusal{std::string(kBatchMessage), "CSelTransmitFromBatch"};
  return std::nullopt;
}

std::optional<AdvancedFilterRefusal> CheckAdvancedFilter(AdvancedFilterTexts& texts) {
  // A date that does not read would otherwise reach the list as no date.
  for (const auto& [control, text] : texts.dates)
    if (std::string problem = dbaccess::DateTextProblem(text); !problem.empty())
      return AdvancedFilterRefusal{std::move(problem), control};
  if (texts.professional) {
    // A typed provider needs a record sequence other than 0; clearing the text also drops a
    // sequence left from an earlier choice.
    if (common::TrimView(texts.billProvider).empty())
      texts.billProviderRecSeq = 0;
    else if (texts.billProviderRecSeq == 0)
      return AdvancedFilterRefusal{std::string(kBillProviderMessage), "CSelBillProvider"};
  }
  if (auto refusal = CheckSerialsAndBatches(texts.serialFrom, texts.serialThru, texts.batchFrom, texts.batchThru))
    return refusal;
  const std::optional<long long> days = ReadWholeNumber(texts.unpaidAge);
  // Unlike the serials and batches, a blank text is refused here; 0 is accepted.
  if (!days || *days < 0 || *days > 9999) return AdvancedFilterRefusal{std::string(kUnpaidAgeMessage), "CSelUnpaidAge"};
  return std::nullopt;
}

}  // namespace claims::operations::list::advanced
