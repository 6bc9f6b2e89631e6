/*
 * Turns the stored fields of a log row into the texts of the log grid. A fixed table gives each
 * column its title, field name, alignment and cell kind, and TransmitLogCellText picks the
 * conversion by that kind. Small helpers do the date, "all" and format texts; the rest is just
 * trimmed. Nothing is kept between calls but the column table.
 */
#include "prepare/log/transmit_log_columns.h"

#include "common/text_util.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/format_date_time.h"

namespace prepare::log {

// Built on the first call and shared afterwards, so the reference stays good. The window test
// reads cells by position, such as 4 for Count and 8 for Format, so a new order breaks it.
const std::vector<TransmitLogColumn>& TransmitLogColumns() {
  using A = LogTitleAlignment;
  using K = LogCellKind;
  static const std::vector<TransmitLogColumn> columns = {
      {"Prepare Date/Time", "XLDATE", 18, A::Left, K::DateTime},
      {"LOB", "XLLOB", 8, A::Left, K::AllWhenEmpty},
      {"Payer ID", "XLPAYID", 11, A::Left, K::AllWhenEmpty},
      {"Provider ID", "XLPROVID", 16, A::Left, K::AllWhenEmpty},
      {"Count", "XLCLAIMS", 6, A::Right, K::Plain},
      {"Total Charges", "XLCHARGES", 13, A::Right, K::Plain},
      {"Serial No", "XLBATCHNO", 8, A::Left, K::Plain},
      {"Archive File", "XLFILENAME", 13, A::Left, K::Plain},
      {"Format", "XLFORMAT", 11, A::Centre, K::Format},
      {"Errors", "XLERRORS", 6, A::Right, K::Plain},
      {"Error Chgs.", "XLERRCHGS", 12, A::Right, K::Plain},
  };
  return columns;
}

std::string TransmitLogDateText(platform::delphi::TDateTime date, std::string_view time) {
  return platform::delphi::FormatDateTime("mm/dd/yyyy", date) + " " + std::string(time);
}

std::string TransmitLogAllText(std::string_view value) {
  const std::string_view trimmed = common::TrimView(value);
  return trimmed.empty() ? std::string("<< All >>") : std::string(trimmed);
}

std::string TransmitLogFormatText(std::string_view value) {
  if (common::TrimView(value) == "E") return "NSF";
  // The A must be the very first character; the rest is trimmed, so "A050A1" gives "ANSI (050A1)".
  if (!value.empty() && value.front() == 'A') return "ANSI (" + std::string(common::TrimView(value.substr(1))) + ")";
  return {};
}

std::string TransmitLogCellText(const TransmitLogColumn& column, std::string_view stored, std::string_view storedTime) {
  switch (column.kind) {
    case LogCellKind::DateTime: {
      const platform::delphi::TDateTime date = dbaccess::DateFromYYYYMMDD(common::TrimView(stored));
      // A stored date that converts to 0 is left out, and the time stands alone.
      if (date == 0) return std::string(common::TrimView(storedTime));
      return TransmitLogDateText(date, common::TrimView(storedTime));
    }
    case LogCellKind::AllWhenEmpty:
      return TransmitLogAllText(stored);
    case LogCellKind::Format:
      return TransmitLogFormatText(stored);
    case LogCellKind::Plain:
      break;
  }
  return std::string(common::TrimView(stored));
}

}  // namespace prepare::log
