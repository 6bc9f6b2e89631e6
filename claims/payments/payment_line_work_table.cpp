/*
 * Holds the lines of one payment in a temporary dBASE table while they are being edited. Build
 * drops any earlier table, takes a free name in the private folder and appends one row per line.
 * Update then finds a row through the C_LINE index and rewrites its payment amounts, and Read
 * walks the same index. Remove closes the handle before it deletes the files, and the destructor
 * calls it too.
 */
#include "claims/payments/payment_line_work_table.h"

#include <filesystem>

#include "claims/payments/payment_history_common.h"
#include "core/file_helpers.h"
#include "platform/paths/paths.h"

namespace claims::payments {

namespace {

constexpr FIELD4INFO kFields[] = {
    {"CT_LINE", 'N', 5, 0},    {"CT_SERVFR", 'D', 8, 0},  {"CT_SERVTO", 'D', 8, 0},  {"CT_CHGS", 'N', 10, 2},
    {"CT_UNITS", 'N', 10, 2},  {"CT_PAYAMT", 'N', 11, 2}, {"CT_DEDUCT", 'N', 11, 2}, {"CT_COINS", 'N', 11, 2},
    {"CT_DISAMT", 'N', 11, 2}, {"CT_DISUNIT", 'N', 10, 2}, {nullptr, 0, 0, 0},
};
constexpr TAG4INFO kTags[] = {
    {"C_LINE", "STR(CT_LINE)", nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

std::string lineKey(int line) {
  // STR() of a 5-digit field: 10 characters, right-aligned.
  std::string s = std::to_string(line);
  // The size test keeps the unsigned subtraction from wrapping to a huge count.
  return std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
}

bool writePayment(DATA4 d, const PaymentLine& l) {
  return WriteMoney(d, "CT_PAYAMT", l.PayAmt) && WriteMoney(d, "CT_DEDUCT", l.Deduct) &&
         WriteMoney(d, "CT_COINS", l.Coins) && WriteMoney(d, "CT_DISAMT", l.DisAmt) &&
         WriteMoney(d, "CT_DISUNIT", l.DisUnit);
}

}  // namespace

// Each value is compared alone, so 5.00 paid with -5.00 deductible still counts as a payment.
bool PaymentLine::AnyPayment() const {
  const Currency zero;
  return PayAmt != zero || Deduct != zero || Coins != zero || DisAmt != zero || DisUnit != zero;
}

PaymentLineWorkTable::PaymentLineWorkTable(CODE4 code, std::string privateDir)
    : code_(code), dir_(std::move(privateDir)) {
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

PaymentLineWorkTable::~PaymentLineWorkTable() { Remove(); }

bool PaymentLineWorkTable::Build(const std::vector<PaymentLine>& lines) {
  Remove();
  std::string name;
  core::GetFreeDynaTableName(dir_, name);
  if (name.empty()) return false;
  fileName_ = dir_ + name;
  // With safety off, d4create may replace a file of the same name; the caller's setting is put
  // back at once.
  const int safety = code4safety(code_, 0);
  data_ = d4create(code_, (fileName_ + ".dbf").c_str(), kFields, kTags);
  code4safety(code_, safety);
  if (data_ == 0) {
    // The CODE4 is shared, so a leftover error would upset later calls on it.
    code4errorCode(code_, 0);
    fileName_.clear();
    return false;
  }
  d4tagSelect(data_, d4tag(data_, "C_LINE"));
  // A failed append returns with the table open and its name kept, so that Remove can still clean
  // up.
  for (const auto& l : lines) {
    if (d4appendStart(data_, 0) != 0) return false;
    d4blank(data_);
    f4assignLong(d4field(data_, "CT_LINE"), l.Line);
    f4assign(d4field(data_, "CT_SERVFR"), l.ServFrom.c_str());
    f4assign(d4field(data_, "CT_SERVTO"), l.ServTo.c_str());
    WriteMoney(data_, "CT_CHGS", l.Charges);
    WriteMoney(data_, "CT_UNITS", l.Units);
    if (!writePayment(data_, l) || d4append(data_) != 0) return false;
  }
  return d4flush(data_) >= 0;
}

bool PaymentLineWorkTable::Update(const PaymentLine& line) {
  if (data_ == 0) return false;
  // Only an exact match returns 0; landing on a later key must not overwrite another line's row.
  if (d4seek(data_, lineKey(line.Line).c_str()) != 0) return false;
  if (!writePayment(data_, line)) return false;
  return d4writeLow(data_, d4recNoLow(data_), 0, 0) >= 0;
}

std::vector<PaymentLine> PaymentLineWorkTable::Read() const {
  std::vector<PaymentLine> out;
  if (data_ == 0) return out;
  auto str = [&](const char* n) {
    std::string s = f4str(d4field(data_, n));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  for (int r = d4top(data_); r == 0 && !d4eof(data_); r = d4skip(data_, 1)) {
    PaymentLine l;
    l.Line = static_cast<int>(f4long(d4field(data_, "CT_LINE")));
    l.ServFrom = str("CT_SERVFR");
    l.ServTo = str("CT_SERVTO");
    l.Charges = ReadMoney(data_, "CT_CHGS");
    l.Units = ReadMoney(data_, "CT_UNITS");
    l.PayAmt = ReadMoney(data_, "CT_PAYAMT");
    l.Deduct = ReadMoney(data_, "CT_DEDUCT");
    l.Coins = ReadMoney(data_, "CT_COINS");
    l.DisAmt = ReadMoney(data_, "CT_DISAMT");
    l.DisUnit = ReadMoney(data_, "CT_DISUNIT");
    out.push_back(l);
  }
  return out;
}

void PaymentLineWorkTable::Remove() {
  if (data_ != 0) {
    d4close(data_);
    data_ = 0;
    code4errorCode(code_, 0);
  }
  if (fileName_.empty()) return;
  std::error_code ec;
  // The error_code form does not throw, which matters because the destructor comes through here.
  for (const char* ext : {".dbf", ".mdx", ".DBF", ".MDX"})
    std::filesystem::remove(platform::resolvePath(fileName_ + ext), ec);
  fileName_.clear();
}

}  // namespace claims::payments
