/*
 * Builds the text of a claim transmission file in memory, either as fixed-column NSF records or as
 * X12 837 segments. DemoTransmissionFile picks the format from the run, and both builders walk the
 * claims in the order given. Position is everything in NSF, so its records are put together from
 * padded fields; X12 depends on matching control numbers and a correct segment count instead.
 */
#include "shell/startup/demo_transmission_file.h"

#include <cstdio>
#include <cstdlib>

namespace shell {
namespace {

// Left-aligned, blank-filled and cut to width.
std::string Field(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The cents of a stored amount ("3350.00"), read from its digits.
long CentsOf(const std::string& amount) {
  // Works on digits, so no floating-point rounding enters the totals. "12.5" gives 125 after the
  // loop and one padding step makes it 1250; "12" is padded twice to 1200. Digits after the second
  // decimal are dropped.
  long cents = 0;
  // Minus one means that no decimal point has been seen yet.
  int decimals = -1;
  for (const char ch : amount) {
    if (ch == '.') {
      decimals = 0;
    } else if (ch >= '0' && ch <= '9' && decimals < 2) {
      cents = cents * 10 + (ch - '0');
      if (decimals >= 0) ++decimals;
    }
  }
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) cents *= 10;
  return cents;
}

// Fills with zeros on the left: 335000 in width 7 becomes "0335000". The width is a minimum, so a
// longer number is not cut.
std::string Number(long value, std::size_t width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*ld", static_cast<int>(width), value);
  return text;
}

// One NSF record of 320 characters.
std::string Record(const std::string& text) { return Field(text, 320) + "\r\n"; }

std::string NsfFile(const DemoSentRun& run, const std::vector<DemoSentClaim>& claims) {
  std::string out;
  // AA0: submitter, serial at columns 35-40, the test indicator at 254-257.
  std::string aa0 = "AA0" + Field("DEMOSUBMITTER", 16) + Field("", 9) + Field("", 6) + Field(run.serial, 6);
  // Padding to 226 puts the date and its zero time in columns 227-240; the next line pads to 253
  // so that TEST starts at 254.
  aa0 = Field(aa0 + "KESTR32 DEMO OFFICE", 226) + Field(run.date + "000000", 14);
  aa0 = Field(aa0, 253) + "TEST";
  out += Record(aa0);
  // The file has a single provider batch, headed by the first claim's provider; with no claims the
  // field is blank.
  const std::string provider = claims.empty() ? std::string() : claims.front().billingProvider;
  out += Record("BA0" + Number(1, 2) + Field(provider, 15));
  long totalCents = 0;
  for (const DemoSentClaim& c : claims) {
    out += Record("CA0" + Field(c.pcn, 17) + Field(c.lastName, 20) + Field(c.firstName, 12));
    // DA0: the payer at columns 27-35.
    out += Record("DA0" + Number(1, 2) + Field(c.pcn, 17) + "PI  " + Field(c.payerId, 9));
    out += Record("FA0" + Number(1, 2) + Field(c.pcn, 17) + Field(c.serviceFrom, 8) + Field(c.serviceThrough, 8) +
                  Number(CentsOf(c.charges), 7));
    // A claim has just one service line, so its total repeats the FA0 amount.
    out += Record("XA0" + Field(c.pcn, 17) + Number(CentsOf(c.charges), 7));
    totalCents += CentsOf(c.charges);
  }
  out += Record("YA0" + Field(provider, 15) + Number(static_cast<long>(claims.size()), 7) + Number(totalCents, 9));
  out += Record("ZA0" + Field("DEMOSUBMITTER", 16) + Number(static_cast<long>(claims.size()), 7) +
                Number(totalCents, 11));
  return out;
}

std::string X12File(const DemoSentRun& run, const std::vector<DemoSentClaim>& claims) {
  // Cuts yyyymmdd to yymmdd and "14:05:30" to "1405". The date needs at least two characters and
  // the time three, since substr throws beyond the end.
  const std::string date8 = run.date, date6 = run.date.substr(2), time4 = run.time.substr(0, 2) + run.time.substr(3, 2);
  // The same nine digits must stand in ISA and IEA.
  const std::string control = Number(std::atol(run.serial.c_str()), 9);
  const char* version = run.institutional ? "005010X223A2" : "005010X222A1";
  // ISA elements have fixed widths, so the blanks inside the literals count; the T near the end
  // marks test data.
  std::string out = "ISA*00*          *00*          *ZZ*DEMOSUBMITTER  *ZZ*RECEIVER       *" + date6 + "*" + time4 +
                    "*^*00501*" + control + "*0*T*:~\n";
  out += "GS*HC*DEMOSUBMITTER*RECEIVER*" + date8 + "*" + time4 + "*" + std::to_string(std::atol(run.serial.c_str())) +
         "*X*" + version + "~\n";
  // Counts from ST on; ISA and GS are appended directly because they lie outside the transaction
  // set.
  int segments = 0;
  const auto segment = [&](const std::string& text) {
    out += text + "~\n";
    ++segments;
  };
  segment(std::string("ST*837*0001*") + version);
  segment("BHT*0019*00*" + run.serial + "*" + date8 + "*" + time4 + "*CH");
  segment("NM1*41*2*KESTR32 DEMO OFFICE*****46*DEMOSUBMITTER");
  segment("NM1*40*2*RECEIVER*****46*RECEIVER");
  int hl = 0;
  for (const DemoSentClaim& c : claims) {
    // Kept so the subscriber level can name its parent: the first claim uses levels 1 and 2, the
    // second 3 and 4.
    const int provider = ++hl;
    segment("HL*" + std::to_string(provider) + "**20*1");
    segment("NM1*85*2*" + c.billingProvider + "*****XX*" + c.billingProvider);
    segment("HL*" + std::to_string(++hl) + "*" + std::to_string(provider) + "*22*0");
    segment("NM1*IL*1*" + c.lastName + "*" + c.firstName);
    segment("NM1*PR*2*" + c.payerId + "*****PI*" + c.payerId);
    segment("CLM*" + c.pcn + "*" + c.charges);
    segment("DTP*434*RD8*" + c.serviceFrom + "-" + c.serviceThrough);
  }
  // The count includes SE itself: one claim gives 4 + 7 segments, so SE says 12.
  out += "SE*" + std::to_string(segments + 1) + "*0001~\n";
  out += "GE*1*" + std::to_string(std::atol(run.serial.c_str())) + "~\n";
  out += "IEA*1*" + control + "~\n";
  return out;
}

}  // namespace

std::string DemoTransmissionFile(const DemoSentRun& run, const std::vector<DemoSentClaim>& claims) {
  return run.format == "E" ? NsfFile(run, claims) : X12File(run, claims);
}

}  // namespace shell
