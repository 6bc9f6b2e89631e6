// A run state for the record writers without tables: a submitter, a claim
// with its payer rows as field maps, and the records written collected in
// order (cleaned as the file has them).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/institutional_run_state.h"
#include "libs/instprepare/record_context.h"
#include "libs/instprepare/tests/institutional_layouts.h"
#include "libs/prepcore/export_frame.h"
#include "platform/delphi/date_time.h"

namespace instprepare::testing {

using FieldMap = std::map<std::string, std::string>;

// Setters fill the claim and its payer rows, Context() hands them to a writer, and the sink it
// installs fills records and overflow, which Types(), Record() and Field() then read. The context
// holds pointers and callbacks into this object, so the harness must outlive it and stay where it
// is.
class RecordHarness {
 public:
  RecordHarness() : context_(library_, request_, {}), run(context_) {
    request_.RunDateTime = platform::delphi::EncodeDateTime(2026, 3, 4, 9, 30, 15, 0);
    request_.SerialNumber = std::int32_t{123};
    request_.FileSequence = std::int32_t{1};
    request_.ProductVersion.Set("4.1.0");
    run.ProgramVersion = {4, 1, 0, 7};
    run.RecordVersionCode = "60";
    run.RunIntermediary = "12345";
    auto& o = run.options;
    o.SetText("Ansi_Delimiter_Data_Element", "*");
    o.SetText("Ansi_Delimiter_Repetition", "|");
    o.SetText("Ansi_Delimiter_Subelement", ">");
    o.SetText("Ansi_Delimiter_Segment", "~");
    auto& s = run.m.CurrentSubmitter;
    s.Found = true;
    s.SubmitterId = "SUB01";
    s.SubmitterEin = "591234567";
    s.Name = "ACME BILLING";
    s.Address1 = "1 MAIN ST";
    s.City = "TAMPA";
    s.State = "FL";
    s.Zip = "33601";
    s.Phone = "8135551212";
    s.Fax = "8135551313";
    s.Country = "US";
    s.Contact = "JANE DOE";
    s.Email = "jane@acme.com";
    s.Vendor = "VEN001";
    s.AnsiVersion = "005010X223A2";
    s.AnsiVersionOrdinal = 4;
    s.AuthorizationInfo = "AUTH";
    s.SecurityInfo = "SEC";
    s.AnsiAckRequested = "0";
    LoadedClaim& c = run.claim;
    c.Lob = "MCA";
    c.Payer = "PAY01";
    c.TypeOfBill = "111";
    c.BillFrequency = "1";
    c.TobUse = "IP";
    c.PatientControlNumber = "PCN1                ";
    c.Number = 1;
    c.PayerInfo.PAYFULDESC = "FIRST COAST";
    c.PayerInfo.PAYSOURCE = "C";
    Receiver("12345", false);
  }

  void Receiver(const std::string& code, bool ansi) {
    // Brings the code to exactly five characters: a shorter one gets blanks on the right, a longer
    // one is cut.
    run.m.ClaimIntermediary = (code + "     ").substr(0, 5);
    run.AnsiOutput = ansi;
  }
  OutputKind Kind() const { return run.AnsiOutput ? OutputKind::Ansi : OutputKind::Nsf; }

  // A payer row (1 to 3) of the claim with these fields.
  void Payer(int n, const FieldMap& fields) {
    // n indexes arrays of four whose slot 0 goes unused, and it is not range-checked, so callers
    // must keep to 1 to 3.
    payerRows_[static_cast<std::size_t>(n)] = MapFieldSource({fields.begin(), fields.end()});
    hasPayer_[static_cast<std::size_t>(n)] = true;
    run.claim.PayerRecNo[static_cast<std::size_t>(n)] = n;
    // A field missing from the map reads as an empty string, so a payer row may name just the
    // fields a test cares about.
    const auto get = [&](const char* f) {
      const auto it = fields.find(f);
      return it == fields.end() ? std::string() : it->second;
    };
    run.claim.PayerIdBySeq[static_cast<std::size_t>(n)] = get("CP_PAYID");
    run.claim.PayerLobBySeq[static_cast<std::size_t>(n)] = get("CP_PAYLOB");
    run.claim.PayerProviderIdBySeq[static_cast<std::size_t>(n)] = get("CP_PROVID");
  }
  void Claim(const FieldMap& fields) { claimRow_ = MapFieldSource({fields.begin(), fields.end()}); }
  MapFieldSource& PayerRow(int n) { return payerRows_[static_cast<std::size_t>(n)]; }

  ClaimRecordContext Context() {
    ClaimRecordContext ctx(run);
    ctx.claim = &claimRow_;
    // Only rows set through Payer() are handed over; the others keep the context's own initial
    // value.
    for (std::size_t n = 1; n <= 3; ++n)
      if (hasPayer_[n]) ctx.payers[n] = &payerRows_[n];
    ctx.payCard = payCard;
    // The lookup happens when the writer asks, so amounts put into valueCodes after Context()
    // still count. A code without an entry amounts to 0.
    ctx.valueCodeAmount = [this](std::string_view code) {
      const auto it = valueCodes.find(std::string(code));
      return it == valueCodes.end() ? 0.0 : it->second;
    };
    ctx.recrnTableOpen = recrnOpen;
    ctx.recrn = recrn;
    // Both lists grow together: overflow[i] belongs to records[i].
    ctx.sink = [this](const prepcore::FlatRecord& r) {
      records.push_back(prepcore::CleanFlatRecordText(r.text()));
      overflow.push_back(r.OverflowPosition());
    };
    return ctx;
  }

  // The record types written, joined by blanks ("01 0201 0202 30 31").
  std::string Types() const {
    std::string out;
    for (const std::string& r : records) {
      // Types 02, 21 and 22 have subtypes told apart by characters three and four, so four
      // characters are kept for them and two for the rest.
      const std::string two = r.substr(0, 2);
      out += (out.empty() ? "" : " ") + r.substr(0, two == "02" || two == "21" || two == "22" ? 4 : 2);
    }
    return out;
  }
  // The first record of the type, or "" when none.
  std::string Record(std::string_view type) const {
    // Matching at position 0 only is a prefix test, so both "02" and "0201" work as a type.
    for (const std::string& r : records)
      if (r.rfind(type, 0) == 0) return r;
    return {};
  }
  // A field of a record by its layout name, trimmed on the right.
  std::string Field(const std::string& record, std::string_view id, const std::string& name) const {
    // The layout follows the output kind at the time of reading, so AnsiOutput must not change
    // between writing a record and reading its fields.
    const RecordLayout& layout = LayoutOf(id, Kind());
    const auto* f = layout.Find(name);
    EXPECT_NE(f, nullptr) << name;
    // Layout positions count from 1. A field at position 3 needs at least two characters before
    // it; a shorter record gives an empty value instead of an exception from substr.
    if (f == nullptr || record.size() < static_cast<std::size_t>(f->position - 1)) return {};
    std::string value = record.substr(static_cast<std::size_t>(f->position - 1), static_cast<std::size_t>(f->length));
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
  }
  // When no such record was written this gives an empty string, the same as for a blank field.
  std::string Field(std::string_view id, const std::string& name) const { return Field(Record(id), id, name); }

  common::TPrepareClaimsRequest& Request() { return request_; }

 private:
  // Members are initialized in the order they are declared. library_ and request_ stand before
  // context_, which is built from them, and context_ before run, so this private section has to
  // stay above the public one.
  prepcore::PrepareLibrary library_{InstitutionalPrepareMessages()};
  common::TPrepareClaimsRequest request_{};

 public:
  prepcore::PrepareRunContext context_;
  InstitutionalRunState run;
  std::vector<std::string> records;
  std::vector<int> overflow;
  std::array<std::string, 4> payCard;
  std::map<std::string, double> valueCodes;
  bool recrnOpen = false;
  std::vector<TRecrnInfoRecord> recrn;

 private:
  MapFieldSource claimRow_;
  std::array<MapFieldSource, 4> payerRows_;
  std::array<bool, 4> hasPayer_{};
};

}  // namespace instprepare::testing
