// The line table of a professional payment's details dialog: a dBASE table in
// the workstation's private folder under the first free "dyna" + four digits
// name, with one row per service line of the claim, deleted with its index
// when the dialog ends, however it ends.
#pragma once

#include <string>
#include <vector>

#include "platform/delphi/currency.h"
#include "platform/engine/include/engine4.h"

namespace claims::payments {

using platform::delphi::Currency;

struct PaymentLine {
  int Line = 0;
  std::string ServFrom, ServTo;  // "YYYYMMDD"
  Currency Charges, Units;
  Currency PayAmt, Deduct, Coins, DisAmt, DisUnit;
  bool AnyPayment() const;  // one of the five payment values is not 0
};

class PaymentLineWorkTable {
 public:
  PaymentLineWorkTable(CODE4 code, std::string privateDir);
  ~PaymentLineWorkTable();
  PaymentLineWorkTable(const PaymentLineWorkTable&) = delete;
  PaymentLineWorkTable& operator=(const PaymentLineWorkTable&) = delete;

  // Creates the table (tag C_LINE on STR(CT_LINE)) and appends the lines.
  bool Build(const std::vector<PaymentLine>& lines);
  // Rewrites the five payment values of the row of line.Line.
  bool Update(const PaymentLine& line);
  // The rows in line order.
  std::vector<PaymentLine> Read() const;
  // Closes the table and deletes its files; nothing when none is open.
  void Remove();
  bool IsOpen() const { return data_ != 0; }
  const std::string& FileName() const { return fileName_; }  // "" when none is open

 private:
  CODE4 code_;
  std::string dir_;
  std::string fileName_;
  DATA4 data_ = 0;
};

}  // namespace claims::payments
