/*
 * Lays out and previews the report of a claim status request from the rows of a process table. The
 * TrepRequest constructor puts a row source over its own table and builds the bands;
 * OpenRequestReport then opens the table, sets order and filter and resets the totals. Bands fetch
 * their text through closures at print time: group headings look up payer and provider and keep
 * the texts in members, while the detail band adds up the totals that the summary prints. Since
 * source and closures point into the TrepRequest, it must outlive the printing.
 */
#include "responses/status_request/qt/request_report.h"

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "prepare/reports/prepare_report_rules.h"
#include "prepare/reports/qt/report_drawing.h"
#include "reference/parties/lookups/party_lookups.h"
#include "responses/status_request/status_process_table.h"

namespace responses::status_request::qt {

using platform::reports::Band;
using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;
using namespace prepare::reports::qt::drawing;

namespace {

constexpr double kPageWidth = 662;

// Takes exactly eight characters, year first: "20241210" with "mm/dd/yyyy" gives "12/10/2024".
// Another length or an impossible date, such as month 13, gives an empty string, so the report
// shows a blank.
std::string DateText(const std::string& stored, const char* pattern) {
  if (stored.size() != 8) return "";
  const auto date = platform::delphi::TryEncodeDate(std::atoi(stored.substr(0, 4).c_str()),
                                                    std::atoi(stored.substr(4, 2).c_str()),
                                                    std::atoi(stored.substr(6, 2).c_str()));
  return date ? platform::delphi::FormatDateTime(pattern, *date) : "";
}

}  // namespace

// The rows of the table's tag and filter; fields read by name as stored.
class RequestRowsSource : public DataSource {
 public:
  explicit RequestRowsSource(dbaccess::TCBTable& table) : table_(table) {}
  std::function<void()> OnFirst;
  // OnFirst runs before the move to the top, so each new pass over the rows starts with fresh
  // totals; otherwise a second pass would add to the sums of the first.
  bool first() override {
    if (OnFirst) OnFirst();
    table_.GoTop();
    return !table_.Eof() && table_.ValidRecord();
  }
  bool next() override {
    table_.Skip(1);
    return !table_.Eof() && table_.ValidRecord();
  }
  // A closed table, an unknown field or the end of the table reads as blank, so one layout can ask
  // for fields that a table may lack.
  std::string fieldText(std::string_view field) const override {
    const std::string name(field);
    if (!table_.IsOpen() || table_.FieldNo(name) <= 0 || table_.Eof()) return "";
    return table_.FieldAsStringRaw(name);
  }
  std::string Trimmed(const char* field) const { return common::Trim(fieldText(field)); }
  bool Has(const char* field) const { return table_.IsOpen() && table_.FieldNo(field) > 0; }

 private:
  // Not owned. It is the ProcessTableSet of the TrepRequest, which is declared before source_ and
  // therefore destroyed after it.
  dbaccess::TCBTable& table_;
};

// Names the table but does not open it. That is enough for build(), which only records bands and
// closures; the fields are read when the report prints. OpenRequestReport may still replace the
// database name before opening.
TrepRequest::TrepRequest(const RequestReportForm& form)
    : Form(form), RequestDate(platform::delphi::Now()), source_(std::make_unique<RequestRowsSource>(ProcessTableSet)) {
  ProcessTableSet.DataBaseName = kPrivateDataBaseName;
  ProcessTableSet.SetFileAlias(form.institutional ? "BCSTATPR" : "BSSTATPR");
  auto& page = Report.page();
  page.leftMargin = page.rightMargin = page.topMargin = 0.8 * 72;
  page.bottomMargin = 0.5 * 72;
  Report.setDataSource(source_.get());
  source_->OnFirst = [this] { ReportBeforePrint(); };
  build();
  ReportBeforePrint();
}

// An exception leaving a destructor would end the program, so a failing close is swallowed.
TrepRequest::~TrepRequest() {
  try {
    if (ProcessTableSet.IsOpen()) ProcessTableSet.Close();
  } catch (...) {
  }
}

// Runs at construction, after the table is opened and at each restart of the rows through OnFirst.
// Clearing the two flags keeps a group heading left from an earlier pass off the first page of the
// next.
void TrepRequest::ReportBeforePrint() {
  title_ = core::core().settings.ProductName +
           (Form.errors ? " CLAIM STATUS REQUEST ERROR REPORT" : " CLAIM STATUS REQUEST REPORT");
  Report.setTitle(Q(title_));
  Count = 0;
  Charges = 0;
  groupOpen_ = headingPending_ = false;
}

// Gives code and description, as in "12345 - PAYER 12345". When the payer is not found or the
// lookup throws, the bare code is returned, so a failed lookup does not stop the report.
std::string TrepRequest::payerText() const {
  const std::string payer = source_->Trimmed("C_PAYER_I"), lob = source_->Trimmed("C_LOB");
  reference::parties::TPayerSelection found;
  try {
    if (reference::parties::RetrievePayer(payer, lob, Form.institutional, !Form.institutional, found) && found.Found)
      return payer + " - " + std::string(common::TrimRightView(found.Description));
  } catch (...) {
  }
  return payer;
}

// The printed id is C_BILLPROV, but the lookup goes by sequence number: C_PROVID for institutional
// claims, C_BILLSEQ for professional ones. Not found or an exception leaves the id alone.
std::string TrepRequest::providerText() const {
  const std::string id = source_->Trimmed("C_BILLPROV");
  try {
    if (Form.institutional) {
      reference::parties::TProviderSelection p;
      const auto seq = static_cast<std::int32_t>(std::atol(source_->Trimmed("C_PROVID").c_str()));
      if (reference::parties::RetrieveProviderUB92(seq, "", "", "", false, p) && p.Found)
        return id + " - " + common::Trim(p.Name);
    } else {
      reference::parties::TProvider1500RetrievalOptions options;
      options.RecSeq = static_cast<std::int32_t>(std::atol(source_->Trimmed("C_BILLSEQ").c_str()));
      reference::parties::TProvider1500Selection p;
      if (reference::parties::RetrieveProvider1500(options, p) && p.Found) {
        const std::string last = common::Trim(p.LastName), first = common::Trim(p.FirstName);
        std::string name = common::Trim(p.GroupName);
        // A person's name replaces the group name when the type is not "G" and both last and first
        // name are filled: LEE, ANN and MARIE become "LEE, ANN M". An empty middle name is fine,
        // as substr(0, 1) of an empty string is empty.
        if (common::Trim(p.ProviderType) != "G" && !last.empty() && !first.empty())
          name = last + ", " + first + " " + common::Trim(p.MiddleName).substr(0, 1);
        return id + " - " + name;
      }
    }
  } catch (...) {
  }
  return id;
}

// Blank when the table has no such column, when the field is empty, or when it would merely repeat
// the provider id already in the heading.
std::string TrepRequest::npiText() const {
  if (!source_->Has("C_BILLNPI")) return "";
  const std::string npi = source_->Trimmed("C_BILLNPI");
  return npi.empty() || npi == source_->Trimmed("C_BILLPROV") ? "" : "NPI: " + npi;
}

void TrepRequest::build() {
  const bool inst = Form.institutional;
  const double width = kPageWidth;
  RequestRowsSource& src = *source_;

  auto& header = Report.band(BandType::pageHeader, H(48));
  header.addExpression(Px(0, 0, width, 24), [this](const DataSource&) { return Q(title_); })
      .withFont(Courier(14, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  Label(header, 224, 28, 110, "Request Date:");
  Text(header, 336, 28, 200, [this] { return platform::delphi::FormatDateTime("mm/dd/yyyy", RequestDate); });

  // The error form has a third line for code and description; the band height and the closing rule
  // both follow from this number.
  const double lines = Form.errors ? 3 : 2;
  auto& columns = Report.band(BandType::columnHeader, H(6 + lines * kLine + 4));
  columns.addLine(PxPoint(0, 1), PxPoint(width, 1));
  Label(columns, 4, 4, 160, "PCN", true);
  Label(columns, 176, 4, 200, "PATIENT NAME", true);
  Label(columns, inst ? 436 : 464, 4, 100, "PATIENT DOB", true);
  Label(columns, inst ? 536 : 576, 4, 70, "GENDER", true);
  if (inst) Label(columns, 616, 4, 40, "TOB", true);
  Label(columns, 12, 4 + kLine, 160, "HIC/CERT", true);
  Label(columns, 184, 4 + kLine, 160, "SERVICE DATES", true);
  Label(columns, 408, 4 + kLine, 70, "CHARGES", true);
  Label(columns, 484, 4 + kLine, 160, "ICN/DCN", true);
  if (Form.errors) {
    Label(columns, 24, 4 + 2 * kLine, 110, "ERROR CODE", true);
    Label(columns, 144, 4 + 2 * kLine, 200, "ERROR DESCRIPTION", true);
  }
  columns.addLine(PxPoint(0, 6 + lines * kLine + 2), PxPoint(width, 6 + lines * kLine + 2));

  // Shared by the group header and its repeat on later pages, so the two look alike. The closures
  // read the members when printing. Without the report text, the institutional payer gets 662 -
  // 168 = 494 units instead of 340.
  const auto lobPayerHeading = [this, inst, width](Band& band) {
    band.addRectangle(Px(0, 1, width, 19), 0).brush = QBrush(QColor(192, 192, 192));
    Label(band, 4, 3, 40, "LOB:");
    Text(band, 44, 3, 60, [this] { return lob_; }, true);
    Label(band, 112, 3, 56, "PAYER:");
    Text(band, 168, 3, inst ? width - 168 : 340, [this] { return payer_; }, true);
    if (!inst) Text(band, 512, 3, width - 512, [this] { return report_; }, true);
  };
  // The LOB/payer heading again at the top of a page that continues its group.
  auto& repeated = columns.addChild(H(22));
  lobPayerHeading(repeated);
  // Prints only when a group is open and its own heading is not just being placed. Without the
  // second test, a heading that moves to a new page would appear there twice.
  repeated.beforePrint = [this](const DataSource&) { return groupOpen_ && !headingPending_; };

  auto& footer = Report.band(BandType::pageFooter, H(20));
  footer.addSystemData(Px(4, 4, 300), SystemData::dateTime, QStringLiteral("Printed: ")).withFont(Courier());
  footer.addSystemData(Px(580, 4, width - 580), SystemData::pageNumber, QStringLiteral("Page ")).withFont(Courier());

  const char* sequence = inst ? "C_PROVID" : "C_BILLSEQ";
  // The separator keeps different field values from joining into the same key: "AB" with "C" and
  // "A" with "BC" stay apart. A change in any of the three fields starts a new group.
  auto& lobPayer = Report.addGroup(
      [&src](const DataSource&) {
        return src.fieldText("C_LOB") + '\x1f' + src.fieldText("C_PAYER_I") + '\x1f' + src.fieldText("SUBBRK");
      },
      H(22), 0);
  // The sequence number is part of the key, so two provider records sharing one id get separate
  // headings, each with its own lookup.
  auto& provider = Report.addGroup(
      [&src, sequence](const DataSource&) { return src.fieldText("C_BILLPROV") + '\x1f' + src.fieldText(sequence); },
      H(20), 0);
  lobPayerHeading(lobPayer.header);
  // Fetches the texts once per group and keeps them, so that the repeated heading needs no new
  // payer lookup. headingPending_ stays set until the child band below clears it.
  lobPayer.header.beforePrint = [this](const DataSource&) {
    lob_ = source_->Trimmed("C_LOB");
    payer_ = payerText();
    report_ = source_->Trimmed("REPORT");
    groupOpen_ = headingPending_ = true;
    return true;
  };
  // A band without height that is never printed. It exists for its callback, which follows the
  // heading and marks it as placed.
  lobPayer.header.addChild(0).beforePrint = [this](const DataSource&) {
    headingPending_ = false;
    return false;
  };
  auto& providerHeading = provider.header;
  providerHeading.addRectangle(Px(0, 1, width, 17), 0).brush = QBrush(QColor(0xDF, 0xDF, 0xDF));
  Label(providerHeading, 88, 2, 76, "PROVIDER:");
  Text(providerHeading, 168, 2, 353, [this] { return provider_; });
  Text(providerHeading, 528, 2, width - 528, [this] { return npi_; });
  providerHeading.beforePrint = [this](const DataSource&) {
    provider_ = providerText();
    npi_ = npiText();
    return true;
  };

  auto& detail = Report.band(BandType::detail, H((Form.errors ? 3 : 2) * kLine + 4));
  // The returned closures are kept beyond build(); they stay valid because src refers to the
  // object held by source_ and the names are string literals.
  const auto field = [&src](const char* name) { return [&src, name] { return src.Trimmed(name); }; };
  Text(detail, 4, 0, 165, field("C_PCN"));
  Text(detail, 176, 0, inst ? 253 : 277, [&src] {
    return src.Trimmed("C_PATLNAME") + ", " + src.Trimmed("C_PATFNAME") + " " + src.Trimmed("C_PATINIT");
  });
  Text(detail, inst ? 436 : 464, 0, 100, [&src] { return DateText(src.Trimmed("C_PATDOB"), "mm/dd/yyyy"); });
  Text(detail, inst ? 552 : 592, 0, 40, field("C_PATSEX"));
  if (inst) Text(detail, 612, 0, 45, field("C_TOB"));
  Text(detail, 12, kLine, 165, field(inst ? "C_CERT" : "C_INSID"));
  Text(detail, 184, kLine, 169, [&src] {
    std::string dates = DateText(src.Trimmed("C_SERVFROM"), "mm/dd/yy");
    const std::string thru = DateText(src.Trimmed("C_SERVTHRU"), "mm/dd/yy");
    if (!thru.empty()) dates += " " + thru;
    return dates;
  });
  Text(detail, 356, kLine, 117,
       [&src] { return prepare::reports::MoneyText(std::atof(src.Trimmed("C_TOTCHGS").c_str())); }, false,
       Qt::AlignRight);
  Text(detail, 484, kLine, 165, field("ICNDCN"));
  if (Form.errors) {
    Text(detail, 16, 2 * kLine, 89, field("ERRCODE"));
    // Stretches, since an error text can need more than one line.
    detail.addExpression(Px(140, 2 * kLine, 517), [&src](const DataSource&) { return Q(src.Trimmed("ERRTEXT")); })
        .withFont(Courier())
        .stretch();
  }
  // Counts the rows that fit the form: requested ones in the normal report (true != false),
  // refused ones in the error report (false != true). A row that does not fit is still printed,
  // but left out of the totals. Blank charges add 0.
  detail.beforePrint = [this, &src](const DataSource&) {
    const std::string requested = src.Trimmed("REQUESTED");
    const bool isRequested = requested == "T" || requested == "t" || requested == "Y" || requested == "y";
    if (isRequested != Form.errors) {
      ++Count;
      Charges += std::atof(src.Trimmed("C_TOTCHGS").c_str());
    }
    return true;
  };

  auto& summary = Report.band(BandType::summary, H(kLine + 14));
  summary.addLine(PxPoint(0, 2), PxPoint(width, 2));
  summary.addLine(PxPoint(0, 5), PxPoint(width, 5));
  Label(summary, 0, 10, 121, "TOTAL CLAIMS:", true, Qt::AlignRight);
  // Count and Charges are read when the summary prints, after the detail rows have been added up.
  Text(summary, 128, 10, 60, [this] { return std::to_string(Count); }, true);
  Label(summary, 192, 10, 70, "CHARGES:", true);
  Text(summary, 264, 10, 117, [this] { return prepare::reports::MoneyText(Charges); }, true, Qt::AlignRight);
}

// The order matters: the database name must be set before Open, and tag and filter need an open
// table. Groups break whenever the key changes from one row to the next, so the tag's order
// decides whether the claims of a group stay together. A request date of 0 keeps the creation
// time.
std::unique_ptr<TrepRequest> OpenRequestReport(const RequestReportForm& form, const std::string& database,
                                               platform::delphi::TDateTime requestDate) {
  auto report = std::make_unique<TrepRequest>(form);
  dbaccess::TCBTable& set = report->ProcessTableSet;
  set.DataBaseName = database;
  set.Open();
  set.SetTag("CLIST");
  set.SetFilter(form.errors ? ".NOT.REQUESTED" : "REQUESTED");
  if (requestDate != 0) report->RequestDate = requestDate;
  report->ReportBeforePrint();
  return report;
}

bool PreviewClaimStatusRequestReport(const RequestReportForm& form, platform::delphi::TDateTime requestDate) {
  // Declared outside the callback because the callback returns a reference into it; the report has
  // to live until the preview returns.
  std::unique_ptr<TrepRequest> report;
  return prepare::reports::qt::PreviewLaidOutReport(form.institutional, [&]() -> platform::reports::Report& {
    report = OpenRequestReport(form, kPrivateDataBaseName, requestDate);
    return report->Report;
  });
}

}  // namespace responses::status_request::qt
