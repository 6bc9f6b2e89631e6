/*
 * Loads the built claim status request libraries and calls their exported prepare method as a
 * caller would: a request laid out at fixed byte offsets goes in, and the return code, the totals
 * written back into the record, the progress calls, the process table rows and the file in the
 * server folder are checked. Claims are stored, queued and built into the process table before the
 * request is filled, because the request carries the build's row count and the library works from
 * the rows the build wrote.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outside/status_request/request_file.h"
#include "platform/dynlib/dynamic_library.h"
#include "responses/status_request/tests/status_request_fixture.h"

namespace responses::status_request {
namespace {

namespace fs = std::filesystem;

// The request as the program lays it out, written byte by byte at the
// record's offsets into a buffer that is deliberately not aligned.
class RequestBytes {
 public:
  // Bytes a test does not write stay zero, so a text left unset has length zero and reads as
  // empty.
  RequestBytes() { std::memset(storage_, 0, sizeof storage_); }
  unsigned char* data() { return storage_ + 1; }
  // A text is a length byte followed by its characters, without a terminator, so it can hold 255
  // at most. The room up to the next field is not checked here; the caller has to keep within it.
  // At 1084, for example, the next field starts at 1105, which leaves 20 characters after the
  // length byte.
  void Text(std::size_t offset, const std::string& text) {
    data()[offset] = static_cast<unsigned char>(text.size());
    std::memcpy(data() + offset + 1, text.data(), text.size());
  }
  template <class T>
  void Put(std::size_t offset, T value) {
    std::memcpy(data() + offset, &value, sizeof value);
  }
  template <class T>
  T Get(std::size_t offset) {
    T value;
    std::memcpy(&value, data() + offset, sizeof value);
    return value;
  }
  // This is a view of the same bytes, not a copy, so what the library writes into the record can
  // be read afterwards with Get.
  TClaimStatusPrepareRequest* record() { return reinterpret_cast<TClaimStatusPrepareRequest*>(data()); }

 private:
  unsigned char storage_[1 + 1408 + 7];
};

// What the library told the progress method, read at the status record's offsets.
struct SeenStatus {
  std::string message;
  std::int32_t total, requested, skipped;
};

struct Progress {
  std::vector<SeenStatus> seen;
  TCancelPrepareClaimStatusRequestExport cancel = nullptr;
  // The count compared with this is at least 1, so -1 means that the run is not cancelled.
  int cancelAt = -1;

  // The user pointer is the Progress object that was handed to prepare. The values are copied out
  // of the status record, so the entries in seen do not depend on that record once the callback
  // has returned.
  static void Callback(void* user, TClaimStatusPrepareStatus* status) {
    auto& self = *static_cast<Progress*>(user);
    const auto* bytes = reinterpret_cast<const unsigned char*>(status);
    SeenStatus s;
    s.message.assign(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    std::memcpy(&s.total, bytes + 256, 4);
    std::memcpy(&s.requested, bytes + 260, 4);
    std::memcpy(&s.skipped, bytes + 272, 4);
    self.seen.push_back(s);
    // The cancel is made from inside the library's own call and after this row's entry is stored:
    // with cancelAt at 2, seen already holds two entries when it happens.
    if (static_cast<int>(self.seen.size()) == self.cancelAt) self.cancel();
  }
};

class RequestLibrary : public testing::StatusRequestFixture {
 protected:
  void SetUp() override {
    StatusRequestFixture::SetUp();
    Load("RWTBCREQ.so", "PrepareUB92ClaimStatusRequest", "CancelPrepareUB92ClaimStatusRequest");
  }

  // The three function pointers lead into the loaded library, so they are fetched again whenever
  // another library takes its place; one kept from the earlier library must not be called.
  void Load(const char* file, const char* prepareName, const char* cancelName) {
    std::string error;
    library = platform::DynamicLibrary::loadFile(std::string(KESTR_PROGRAM_FOLDER) + "/" + file, error);
    ASSERT_TRUE(library.isLoaded()) << error;
    prepare = library.function<std::remove_pointer_t<TPrepareClaimStatusRequestExport>>(prepareName, error);
    cancel = library.function<std::remove_pointer_t<TCancelPrepareClaimStatusRequestExport>>(cancelName, error);
    message = library.function<std::remove_pointer_t<TGetPrepareStatusRequestStatusMessageExport>>(
        "GetPrepareStatusRequestStatusMessage", error);
    ASSERT_TRUE(prepare && cancel && message) << error;
  }

  // Five claims: requested 1 and 5; 2 locked elsewhere, 3 with a separator,
  // 4 without a payer.
  void BuildFiveClaims() {
    const StatusRequestFamily& inst = InstitutionalStatusRequest();
    AddClaim(inst, 1);
    AddClaim(inst, 2);
    AddClaim(inst, 3, {{"C_PCN", "A*B"}});
    AddClaim(inst, 4, {{"C_PAYER_I", ""}});
    AddClaim(inst, 5, {{"C_TRACENO", "KEEPTRACE"}, {"C_TOTCHGS", "200.00"}});
    Queue(inst, {1, 2, 3, 4, 5});
    // A second engine context stands for another user. Claim 2 was the second one added, so its
    // record number is 2, and that is the record locked here.
    const CODE4 elsewhere = code4initP();
    const DATA4 other = d4open(elsewhere, (data + "BCCLAIM").c_str());
    ASSERT_EQ(d4lock(other, 2), 0);
    ASSERT_TRUE(Build(inst));
    // The other user's lock ends before the library is called. Claim 2 is still skipped later
    // because the library goes by what the build recorded in the row.
    code4initUndo(elsewhere);
  }

  // The request of the dialog and the build, at the Part's offsets.
  void FillRequest(RequestBytes& r, const std::string& fileName) {
    r.Text(0, data);
    r.Text(256, install);
    r.Text(512, server);
    r.Text(768, install);
    r.Put<std::uint32_t>(1024, engine.Handle());
    r.Put<std::int32_t>(1028, 65);
    r.Text(1032, "ANNE");
    // The date is a day number whose fraction is the time of day, so adding 0.5 gives noon; the
    // request file then shows 20250104 and 120000.
    r.Put<double>(1048, platform::delphi::EncodeDate(2025, 1, 4) + 0.5);
    r.Text(1056, "1.0.0.0");
    r.Put<std::int32_t>(1080, rowsWritten);
    r.Text(1084, "BCSTATPR");
    r.Text(1105, fileName);
    r.data()[1361] = 1;
  }

  std::map<std::string, Row> RowsByClaim() {
    std::map<std::string, Row> byClaim;
    // Keyed by claim number, so the tests need not know the order of the rows. Two rows of one
    // claim would fall together into one entry.
    for (Row& row : Rows(InstitutionalStatusRequest())) byClaim[row.at("C_CLAIM")] = row;
    return byClaim;
  }

  std::vector<std::string> ServerFiles() {
    std::vector<std::string> names;
    // A folder is listed in no fixed order, so the result is compared with an empty list or a
    // single name.
    for (const auto& entry : fs::directory_iterator(server))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    return names;
  }

  platform::DynamicLibrary library;
  TPrepareClaimStatusRequestExport prepare = nullptr;
  TCancelPrepareClaimStatusRequestExport cancel = nullptr;
  TGetPrepareStatusRequestStatusMessageExport message = nullptr;
};

TEST_F(RequestLibrary, RequestsTheRowsItMayAndReportsEveryRow) {
  BuildFiveClaims();
  RequestBytes r;
  FillRequest(r, "BCREQ276.DAT");
  Progress progress;
  ASSERT_EQ(prepare(r.record(), &Progress::Callback, &progress), 0);

  EXPECT_EQ(r.Get<std::int32_t>(1376), 2);
  // Claims 1 and 5 add up to 100.50 + 200.00. The three skipped claims each carry the default
  // charge, which gives 3 x 100.50 = 301.50 below.
  EXPECT_DOUBLE_EQ(r.Get<double>(1384), 300.50);
  EXPECT_EQ(r.Get<std::int32_t>(1392), 3);
  EXPECT_DOUBLE_EQ(r.Get<double>(1400), 301.50);
  ASSERT_EQ(progress.seen.size(), 5u);  // once after each row
  EXPECT_EQ(progress.seen.back().total, 5);
  EXPECT_EQ(progress.seen.back().requested, 2);
  EXPECT_EQ(progress.seen.back().skipped, 3);
  // The counts in the status are running totals, so after the first row exactly one claim has been
  // either requested or skipped.
  EXPECT_EQ(progress.seen[0].requested + progress.seen[0].skipped, 1);
  EXPECT_FALSE(progress.seen[0].message.empty());

  // A claim without a trace number gets one made of the eight date digits, its claim number filled
  // to ten digits and the kind's letter. Claim 5 already has a number and keeps it.
  auto rows = RowsByClaim();
  EXPECT_EQ(rows["1"].at("REQUESTED"), "T");
  EXPECT_EQ(rows["1"].at("C_TRACENO"), "202501040000000001U");  // REQDATE, the number, the kind
  EXPECT_EQ(rows["5"].at("REQUESTED"), "T");
  EXPECT_EQ(rows["5"].at("C_TRACENO"), "KEEPTRACE");
  const struct {
    const char* claim;
    const char* code;
    const char* textPart;
  } skipped[] = {{"2", "1", "in use by another user"}, {"3", "3", "C_PCN"}, {"4", "2", "no payer ID"}};
  // A skipped row keeps REQUESTED at F and an empty trace number, and says why in ERRCODE and
  // ERRTEXT: 1 for a claim locked by someone else, 2 for a missing payer, 3 for a field with a
  // character the file cannot carry.
  for (const auto& s : skipped) {
    SCOPED_TRACE(s.claim);
    EXPECT_EQ(rows[s.claim].at("REQUESTED"), "F");
    EXPECT_EQ(rows[s.claim].at("ERRCODE"), s.code);
    EXPECT_NE(rows[s.claim].at("ERRTEXT").find(s.textPart), std::string::npos) << rows[s.claim].at("ERRTEXT");
    EXPECT_EQ(rows[s.claim].at("C_TRACENO"), "");
  }

  std::ifstream in(server + "BCREQ276.DAT", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  outside::status_request::RequestHeader header;
  std::vector<outside::status_request::RequestClaim> claims;
  std::string reason;
  // Reading the file back through the outside parser checks its layout as well as its values; the
  // claims come in row order, so claim 1 stands before claim 5.
  ASSERT_TRUE(outside::status_request::ParseRequestFile(bytes.str(), header, claims, reason)) << reason;
  EXPECT_EQ(header.kind, "U");
  EXPECT_EQ(header.test, "T");
  EXPECT_EQ(header.runDate, "20250104");
  EXPECT_EQ(header.runTime, "120000");
  ASSERT_EQ(claims.size(), 2u);
  EXPECT_EQ(claims[0].traceNumber, "202501040000000001U");
  EXPECT_EQ(claims[1].traceNumber, "KEEPTRACE");
  EXPECT_EQ(claims[1].charges, "200.00");
  EXPECT_EQ(claims[0].insuredId, "CERT1");
  EXPECT_EQ(ServerFiles(), (std::vector<std::string>{"BCREQ276.DAT"}));  // no work file left
}

// A claim stored with a line break in a name (a paste before the forms kept
// to one line) is skipped with its reason: the 276 would end a segment there.
TEST_F(RequestLibrary, AClaimStoredWithALineBreakIsSkippedWithItsReason) {
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  AddClaim(inst, 1);
  AddClaim(inst, 2, {{"C_PATLNAME", "O\r\nBRIEN"}});
  Queue(inst, {1, 2});
  ASSERT_TRUE(Build(inst));
  RequestBytes r;
  FillRequest(r, "BCREQ276.DAT");
  Progress progress;
  ASSERT_EQ(prepare(r.record(), &Progress::Callback, &progress), 0);
  auto rows = RowsByClaim();
  EXPECT_EQ(rows["1"].at("REQUESTED"), "T");
  EXPECT_EQ(rows["2"].at("REQUESTED"), "F");
  EXPECT_EQ(rows["2"].at("ERRCODE"), "3");
  EXPECT_EQ(rows["2"].at("ERRTEXT"),
            "The field C_PATLNAME holds a line break or other control character; its status was not requested.");
  std::ifstream in(server + "BCREQ276.DAT", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The rest of the name after the line break must not reach the file either.
  EXPECT_EQ(bytes.str().find("BRIEN"), std::string::npos);
}

TEST_F(RequestLibrary, ACancelFromTheProgressMethodEndsAfterTheRowAndLeavesNoFile) {
  BuildFiveClaims();
  { std::ofstream(server + "BCREQ276.DAT") << "an older request"; }
  RequestBytes r;
  FillRequest(r, "BCREQ276.DAT");
  Progress progress;
  progress.cancel = cancel;
  progress.cancelAt = 2;
  EXPECT_EQ(prepare(r.record(), &Progress::Callback, &progress), 1);
  EXPECT_EQ(progress.seen.size(), 2u);
  // The older request that lay there before the call is gone too, so a cancelled run leaves
  // nothing that could be taken for its result.
  EXPECT_TRUE(ServerFiles().empty());
  // Row 1 had been handled before the cancel, yet it must not stay marked as requested.
  for (const auto& [claim, row] : RowsByClaim()) EXPECT_EQ(row.at("REQUESTED"), "F") << claim;

  // The next call starts afresh.
  progress = {};
  EXPECT_EQ(prepare(r.record(), &Progress::Callback, &progress), 0);
  EXPECT_TRUE(fs::exists(server + "BCREQ276.DAT"));
}

TEST_F(RequestLibrary, FailuresGiveTheirCodesAndTexts) {
  BuildFiveClaims();
  struct Case {
    const char* name;
    std::string fileName;
    std::string table;
    std::int32_t code;
  } cases[] = {
      {"a name with a folder", "../BCREQ276.DAT", "BCSTATPR", 3},
      {"an empty name", "", "BCSTATPR", 3},
      {"no such table", "BCREQ276.DAT", "NOSUCH", 2},
      {"a table name with a folder", "BCREQ276.DAT", "../BCSTATPR", 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RequestBytes r;
    FillRequest(r, test.fileName);
    // Written over the table name FillRequest put there. With NOSUCH the length byte becomes 6 and
    // the last two characters of BCSTATPR remain behind it, outside the text.
    r.Text(1084, test.table);
    Progress progress;
    EXPECT_EQ(prepare(r.record(), &Progress::Callback, &progress), test.code);
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_EQ(code4errorCode(engine.Handle(), 0), 0);  // no error left in the caller's engine
  }
  // A null record gives a code of its own, and neither the progress method nor its user pointer is
  // needed for that.
  EXPECT_EQ(prepare(nullptr, nullptr, nullptr), 7);
  EXPECT_STREQ(message(2), "The claim status request process table could not be opened.");
  EXPECT_STREQ(message(3), "The claim status request file name is not a plain file name.");
  EXPECT_STREQ(message(99), "Unknown claim status request result code.");
}

TEST_F(RequestLibrary, TheProfessionalLibraryHasItsOwnExportsAndLetter) {
  std::string error;
  // Each library exports the method of its own kind alone, so the wrong file cannot be used
  // unnoticed.
  EXPECT_EQ(library.symbol("Prepare1500ClaimStatusRequest", error), nullptr);
  Load("RWTBSREQ.so", "Prepare1500ClaimStatusRequest", "CancelPrepare1500ClaimStatusRequest");
  EXPECT_EQ(library.symbol("PrepareUB92ClaimStatusRequest", error), nullptr);

  const StatusRequestFamily& prof = ProfessionalStatusRequest();
  AddClaim(prof, 8);
  Queue(prof, {8});
  ASSERT_TRUE(Build(prof));
  RequestBytes r;
  FillRequest(r, "BSREQ276.DAT");
  r.Text(1084, "BSSTATPR");
  Progress progress;
  ASSERT_EQ(prepare(r.record(), &Progress::Callback, &progress), 0);
  EXPECT_EQ(r.Get<std::int32_t>(1376), 1);
  EXPECT_EQ(Column(Rows(prof), "C_TRACENO"), (std::vector<std::string>{"202501040000000008H"}));
}

}  // namespace
}  // namespace responses::status_request
