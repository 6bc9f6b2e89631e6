/*
 * Builds the question pages of the medical necessity certificates as one constant table and
 * answers lookups on it. Small helpers each make one answer, tying a screen control to its stored
 * field, input kind and length; Build puts them into pages, and CmnQuestionPages runs it once, on
 * first use. An answer with an empty number belongs to the numbered one before it, which is how
 * QuestionEnd groups them, so order within a page matters. Fields are mostly numbered slots whose
 * meaning depends on the form, so one slot can hold different questions on different pages.
 */
#include "claims/professional/dmeframe/cmn_question_pages.h"

namespace claims::professional::dmeframe {

namespace {

using In = AnswerInput;
// Lookup numbers for text answers: kHcpcs goes with the drug and product codes, kFacility with the
// name of a facility or test provider. An answer without a lookup has 0.
constexpr int kHcpcs = 13, kFacility = 36;

// Makes an answer of one character with no decimals and no lookup. It also serves questions whose
// label lists digits or D, such as the TENS condition 1 to 5, so the kind YesNo does not mean that
// the label offers just Y and N.
CmnQuestion Y(std::string number, std::string control, std::string field, std::string label) {
  return {std::move(number), std::move(control), std::move(field), In::YesNo, 1, 0, 0, std::move(label)};
}
// Length and decimals are separate: concentrations use 4 and 1, ulcer sizes 4 and 0. Numbers carry
// no lookup.
CmnQuestion Num(std::string number, std::string control, std::string field, int length, int decimals,
                std::string label) {
  return {std::move(number), std::move(control), std::move(field), In::Number, length, decimals, 0, std::move(label)};
}
// The lookup comes last so that plain text answers can leave it out and get 0.
CmnQuestion Txt(std::string number, std::string control, std::string field, int length, std::string label,
                int lookup = 0) {
  return {std::move(number), std::move(control), std::move(field), In::Text, length, 0, lookup, std::move(label)};
}
// A date has length 0, so code that reads the length must look at the input kind first.
CmnQuestion Dt(std::string number, std::string control, std::string field, std::string label) {
  return {std::move(number), std::move(control), std::move(field), In::Date, 0, 0, 0, std::move(label)};
}
// Takes no number, so a zip code always continues the question before it and must come after a
// numbered answer.
CmnQuestion Zip(std::string control, std::string field, std::string label) {
  return {"", std::move(control), std::move(field), In::Zip, 10, 0, 0, std::move(label)};
}
// The first answer of a question of several, with its own caption.
CmnQuestion Captioned(CmnQuestion q, std::string caption) {
  // Works on its own copy of the answer. The label keeps the text of the whole question, while the
  // caption names just this answer.
  q.caption = std::move(caption);
  return q;
}
// An answer that starts a new row of its question's answers.
CmnQuestion Row(CmnQuestion q) {
  // Changes layout only: the answer keeps its empty number and so stays in the same question for
  // QuestionEnd.
  q.newRow = true;
  return q;
}

// Five yes/no questions 1-5 in D_RAL01N01..05 (lymphedema pumps, seat lifts).
std::vector<CmnQuestion> FiveQuestions(const std::string& stem, const std::vector<std::string>& labels) {
  std::vector<CmnQuestion> q;
  // Reads labels at 0 to 4, so the list must hold at least five texts. With stem "CmnSeatLift", i
  // = 3 gives number "3.", control "CmnSeatLift3", field "D_RAL01N03" and labels[2].
  for (int i = 1; i <= 5; ++i)
    q.push_back(Y(std::to_string(i) + ".", stem + std::to_string(i), "D_RAL01N0" + std::to_string(i),
                  labels[static_cast<std::size_t>(i - 1)]));
  return q;
}

// Shared by question 5 of both wheelchair pages, which also store it in the same field. These
// strings are set up during static initialization, and Build must not run before that.
const std::string kHours =
    "How many hours per day does the patient usually spend in the wheelchair? (1-24) (Round up to the next hour)";
// Shown as a note on the first page of form 04.04C.
const std::string kMonths = "(For questions about months, enter 1-99 or D. If less than one month, enter 1.)";
// One text for two questions: number 5 on the first TENS page and number 3 on the TENSA page.
const std::string kTensConditions =
    "Condition:  1 = Headache   2 = Visceral abdominal pain   3 = Pelvic pain   4 = Temporomandibular joint (TMJ) "
    "pain   5 = None of the above";

// Pages are appended in the order of the forms. The last two values of a page name the page that
// follows and the control that opens it; both are empty on a last page. When the first question of
// a second page changes, the control named on the page before must change with it.
std::vector<CmnQuestionPage> Build() {
  std::vector<CmnQuestionPage> p;
  // Question 2 is left out, and with it slot N02, so number and slot stay equal. The slots end at
  // N07, which leaves the higher ones to the support surface pages that share certificate form
  // 0102.
  p.push_back(
      {"tabCmnHospBeds1", "Hospital Beds",
       {Y("1.", "CmnHospBeds1", "D_RAL01N01",
          "Does the patient require positioning of the body in ways not feasible with an ordinary bed due to a "
          "medical condition which is expected to last at least one month?"),
        Y("3.", "CmnHospBeds3", "D_RAL01N03",
          "Does the patient require, for the alleviation of pain, positioning of the body in ways not feasible with "
          "an ordinary bed?"),
        Y("4.", "CmnHospBeds4", "D_RAL01N04",
          "Does the patient require the head of the bed to be elevated more than 30 degrees most of the time due to "
          "congestive heart failure, chronic pulmonary disease, or aspiration?"),
        Y("5.", "CmnHospBeds5", "D_RAL01N05", "Does the patient require traction which can only be attached to a "
                                              "hospital bed?"),
        Y("6.", "CmnHospBeds6", "D_RAL01N06",
          "Does the patient require a bed height different than a fixed height hospital bed to permit transfers to "
          "chair, wheelchair, or standing position?"),
        Y("7.", "CmnHospBeds7", "D_RAL01N07",
          "Does the patient require frequent changes in body position and/or have an immediate need for a change in "
          "body position?")},
       {},
       "",
       ""});
  // The slot is one below the question number: 12 is in N11 and 20 in N19. Starting at N11 keeps
  // clear of the hospital bed slots of the same certificate form. Questions 17 and 18 are not
  // asked, and neither N16 nor N17 is used. In the note the doubled ampersand stands for a single
  // one where a caption treats & as an accelerator mark.
  p.push_back({"tabCmnSupSurf1", "Support Surfaces (1)",
               {Y("12.", "CmnSupSurf12", "D_RAL01N11", "Is the patient highly susceptible to decubitus ulcers?"),
                Y("13.", "CmnSupSurf13", "D_RAL01N12", "Is the patient bed-confined or chair-confined?"),
                Y("14.", "CmnSupSurf14", "D_RAL01N13",
                  "Has the patient had a comprehensive ulcer treatment program for at least the past month?"),
                Y("15.", "CmnSupSurf15", "D_RAL01N14",
                  "Has the patient used a group 2 support surface for at least the past month?"),
                Y("16.", "CmnSupSurf16", "D_RAL01N15", "Does the patient have multiple stage II ulcers on the trunk "
                                                         "or pelvis?"),
                Y("19.", "CmnSupSurf19", "D_RAL01N18", "Is a trained adult caregiver available to assist the "
                                                         "patient?"),
                Y("20.", "CmnSupSurf20", "D_RAL01N19", "Is the physician directing the home treatment regimen?")},
               {{"lblCmnSupSurfInstructions",
                 "Alternating Pressure Pads or Mattresses (Answer 12, 13 && 21)\r\nAir Fluidized Beds (Answer 13-22)"}},
               "tabCmnSupSurf2",
               "CmnSupSurfUlcerStage1"});
  {
    // Built in code because question 21 repeats three answers for each of three ulcers. The page
    // starts with empty lists, which the loop and the last question fill.
    CmnQuestionPage page{"tabCmnSupSurf2", "Support Surfaces (2)", {}, {}, "", ""};
    // Length and width take turns in the slots, beginning at N02. Ulcer 2 thus has its length in
    // N04 and its width in N05, and its stage apart in D_RNL01N02.
    const char* lengths[] = {"D_RNL04N02", "D_RNL04N04", "D_RNL04N06"};
    const char* widths[] = {"D_RNL04N03", "D_RNL04N05", "D_RNL04N07"};
    for (int u = 1; u <= 3; ++u) {
      const std::string n = std::to_string(u);
      // Only ulcer 1 carries the number "21."; the others have none, so all nine answers form one
      // question. QuestionEnd from index 0 gives 9, the place of question 22.
      CmnQuestion stage = Num(u == 1 ? "21." : "", "CmnSupSurfUlcerStage" + n, "D_RNL01N0" + n, 1, 0,
                              u == 1 ? "Stage and maximum size (cm) of each pressure ulcer. Place a 9 under ulcer "
                                       "#1 when the patient is highly susceptible to decubitus ulcers but has no "
                                       "ulcer."
                                     : "Ulcer #" + n + " stage");
      // The first stage needs a caption, as its label holds the question text. The stages of
      // ulcers 2 and 3 start new rows, which puts each ulcer's three answers on a line.
      page.questions.push_back(u == 1 ? Captioned(stage, "Ulcer #1 stage") : Row(stage));
      // The table counts from 0 and the ulcers from 1, hence u - 1.
      page.questions.push_back(
          Num("", "CmnSupSurfUlcerMaxLen" + n, lengths[u - 1], 4, 0, "Ulcer #" + n + " maximum length (cm)"));
      page.questions.push_back(
          Num("", "CmnSupSurfUlcerMaxWid" + n, widths[u - 1], 4, 0, "Ulcer #" + n + " maximum width (cm)"));
    }
    // The label offers 1 to 3, kept as one character. It goes to N20, the next slot after question
    // 20, because question 21 uses numeric fields alone.
    page.questions.push_back(
        Y("22.", "CmnSupSurf22", "D_RAL01N20",
          "Over the past month, the patient's ulcer(s) has/have:    1) Improved    2) Remained the same    3) "
          "Worsened?"));
    p.push_back(page);
  }
  // Question 5 is a number and takes no yes/no slot, so questions 6 and 7 move down to N05 and
  // N06. The instruction note splits the questions between the wheelchair base and its options.
  p.push_back({"tabCmnMotorWheel1", "Motorized Wheelchairs",
               {Y("1.", "CmnMotorWheel1", "D_RAL01N01", "Is the patient expected to need the wheelchair for at least "
                                                          "six months?"),
                Y("2.", "CmnMotorWheel2", "D_RAL01N02", "Does the patient have severe weakness of the upper "
                                                          "extremities?"),
                Y("3.", "CmnMotorWheel3", "D_RAL01N03", "Does the patient need to rest in a reclined position two or "
                                                          "more times a day?"),
                Y("4.", "CmnMotorWheel4", "D_RAL01N04", "Can the patient transfer to and from the wheelchair?"),
                Num("5.", "CmnMotorWheel5", "D_RNL04N01", 2, 0, kHours),
                Y("6.", "CmnMotorWheel6", "D_RAL01N05", "Is the patient unable to operate a manual wheelchair?"),
                Y("7.", "CmnMotorWheel7", "D_RAL01N06", "Is the patient capable of safely operating the controls of "
                                                          "a power wheelchair?")},
               {{"lblCmnMotorWheelInstructions", "Answer Questions 1, 6 And 7 For Motorized Wheelchair Base.  Answer "
                                                 "Questions 1-5 For Wheelchair Options/Accessories."}},
               "",
               ""});
  // Questions 1 to 5 have the same texts and fields as on the motorized page, and both forms store
  // certificate form 0203. Questions 8 and 9 go to N07 and N08, clear of N05 and N06, which the
  // motorized page uses for other questions.
  p.push_back({"tabCmnManualWheel1", "Manual Wheelchairs",
               {Y("1.", "CmnManualWheel1", "D_RAL01N01", "Is the patient expected to need the wheelchair for at least "
                                                            "six months?"),
                Y("2.", "CmnManualWheel2", "D_RAL01N02", "Does the patient have severe weakness of the upper "
                                                            "extremities?"),
                Y("3.", "CmnManualWheel3", "D_RAL01N03", "Does the patient need to rest in a reclined position two or "
                                                            "more times a day?"),
                Y("4.", "CmnManualWheel4", "D_RAL01N04", "Can the patient transfer to and from the wheelchair?"),
                Num("5.", "CmnManualWheel5", "D_RNL04N01", 2, 0, kHours),
                Y("8.", "CmnManualWheel8", "D_RAL01N07", "Would the patient be bed or chair confined without the "
                                                            "wheelchair?"),
                Y("9.", "CmnManualWheel9", "D_RAL01N08", "Is the patient able to operate the wheelchair?")},
               {{"lblCmnManualWheelInstructions", "Answer Questions 1, 5, 8 And 9 For Manual Wheelchair Base.  Answer "
                                                  "Questions 1-5 For Wheelchair Options/Accessories."}},
               "",
               ""});
  // The heading stands alone, while the other two notes name CmnCPAP12 and so belong to that
  // answer. The 99 in the last note is the largest value that fits the two-digit entry.
  p.push_back({"tabCmnCPAP1", "CPAP",
               {Num("12.", "CmnCPAP12", "D_RNL04N01", 2, 0, "How many apnea episodes did the sleep study document?"),
                Y("14.", "CmnCPAP14", "D_RAL01N12", "Has the patient used the device at home?")},
               {{"lblCmnCPAPHeading", "Continuous Positive Airway Pressure (CPAP)"},
                {"lblCmnCPAPEpisodes", "(Number of episodes):", "CmnCPAP12", true},
                {"lblCmnCPAPMaximum", "(If greater than 99, enter 99.)", "CmnCPAP12", true}},
               "",
               ""});
  // Five texts in question order, as FiveQuestions needs; both pump pages use them, so a change
  // here reaches the two forms.
  const std::vector<std::string> pump = {
      "Does the patient have chronic and severe lymphedema?",
      "Has the patient had a four-week trial of conservative therapy?",
      "Has the lymphedema failed to improve with conservative therapy?",
      "Does the patient have venous stasis ulcers that failed to heal?",
      "Has the patient's physician evaluated the patient after the trial?"};
  // The stems differ only by the final A, giving "CmnLympPump1" and "CmnLympPumpA1", but the
  // fields are D_RAL01N01 to N05 on both pages. The certificate form, 0403 or 0404, tells the
  // stored answers apart.
  p.push_back({"tabCmnLympPump1", "Lymphedema Pumps", FiveQuestions("CmnLympPump", pump), {}, "", ""});
  p.push_back({"tabCmnLympPumpA1", "Pneumatic Compression Devices", FiveQuestions("CmnLympPumpA", pump), {}, "", ""});
  // The a and b parts each have a number, so QuestionEnd treats them as separate questions. Yes/no
  // slots equal the question number, starting at N06 because the pump page of certificate form
  // 0403 has N01 to N05. The months fill numeric slots N01 to N03. The spinal note names
  // CmnOsteoStim9a, where its questions begin.
  p.push_back({"tabCmnOsteoStim1", "Osteogenesis Stimulator (1)",
               {Y("6a.", "CmnOsteoStim6a", "D_RAL01N06", "Does the patient have a nonunion of a long bone fracture?"),
                Num("6b.", "CmnOsteoStim6b", "D_RNL04N01", 2, 0, "How many months since the fracture?"),
                Y("7a.", "CmnOsteoStim7a", "D_RAL01N07", "Does the patient have a failed fusion of a joint?"),
                Num("7b.", "CmnOsteoStim7b", "D_RNL04N02", 2, 0, "How many months since the fusion?"),
                Y("8.", "CmnOsteoStim8", "D_RAL01N08", "Does the patient have a congenital pseudarthrosis?"),
                Y("9a.", "CmnOsteoStim9a", "D_RAL01N09", "Has the patient had a failed spinal fusion?"),
                Num("9b.", "CmnOsteoStim9b", "D_RNL04N03", 2, 0, "How many months since the spinal fusion?")},
               {{"lblCmnOsteoStimNonspinal", "Answer Questions 6-8 for NONSPINAL Osteogenesis Stimulator."},
                {"lblCmnOsteoStimSpinal", "Answer Questions 9-11 for SPINAL Osteogenesis Stimulator.", "CmnOsteoStim9a"}},
               "tabCmnOsteoStim2",
               "CmnOsteoStim10a"});
  // Continues the slots of the first page, months from N04 and yes/no from N10, since both pages
  // belong to one form. Starting again at N01 would overwrite the answers of page one.
  p.push_back({"tabCmnOsteoStim2", "Osteogenesis Stimulator (2)",
               {Y("10a.", "CmnOsteoStim10a", "D_RAL01N10", "Is a multiple level spinal fusion planned or done?"),
                Num("10b.", "CmnOsteoStim10b", "D_RNL04N04", 2, 0, "Months since the first level"),
                Num("10c.", "CmnOsteoStim10c", "D_RNL04N05", 2, 0, "Months since the last level"),
                Y("11a.", "CmnOsteoStim11a", "D_RAL01N11", "Has the patient had a previous failed spinal fusion?"),
                Num("11b.", "CmnOsteoStim11b", "D_RNL04N06", 2, 0, "How many months since that fusion?")},
               {{"lblCmnOsteoStimContinue", "Continue Questions for SPINAL Osteogenesis Stimulator."}},
               "",
               ""});
  // Has no months answer for question 6, and numeric slot N01 stays free, so 7b and 9b keep N02
  // and N03 as on the page of form 04.03C. The page name is spelled with CMN in capitals, and
  // lookups compare it exactly; the control names use Cmn.
  p.push_back({"tabCMNOsteoStimA1", "Osteogenesis Stimulator (1)",
               {Y("6.", "CmnOsteoStimA6", "D_RAL01N06", "Does the patient have a nonunion of a long bone fracture?"),
                Y("7a.", "CmnOsteoStimA7a", "D_RAL01N07", "Does the patient have a failed fusion of a joint?"),
                Num("7b.", "CmnOsteoStimA7b", "D_RNL04N02", 2, 0, "How many months since the fusion?"),
                Y("8.", "CmnOsteoStimA8", "D_RAL01N08", "Does the patient have a congenital pseudarthrosis?"),
                Y("9a.", "CmnOsteoStimA9a", "D_RAL01N09", "Has the patient had a failed spinal fusion?"),
                Num("9b.", "CmnOsteoStimA9b", "D_RNL04N03", 2, 0, "How many months since the spinal fusion?")},
               {{"lblCmnOsteoStimANonspinal",
                 "Answer Questions 6-8 for NONSPINAL Electrical Osteogenesis Stimulator."},
                {"lblCmnOsteoStimASpinal", "Answer Questions 9-11 for SPINAL Electrical Osteogenesis Stimulator.",
                 "CmnOsteoStimA9a"},
                {"lblCmnOsteoStimAUltrasonic", "Answer Questions 6 and 12 for ULTRASONIC Osteogensis Stimulator."},
                {"lblCmnOsteoStimAMonths", kMonths}},
               "tabCMNOsteoStimA2",
               "CmnOsteoStimA10a"});
  // Question 11 has no months part here, so the months end at N05. Question 12 is the one the
  // ultrasonic note on the first page refers to, although it stands on the second page.
  p.push_back({"tabCMNOsteoStimA2", "Osteogenesis Stimulator (2)",
               {Y("10a.", "CmnOsteoStimA10a", "D_RAL01N10", "Is a multiple level spinal fusion planned or done?"),
                Num("10b.", "CmnOsteoStimA10b", "D_RNL04N04", 2, 0, "Months since the first level"),
                Num("10c.", "CmnOsteoStimA10c", "D_RNL04N05", 2, 0, "Months since the last level"),
                Y("11.", "CmnOsteoStimA11", "D_RAL01N11", "Has the patient had a previous failed spinal fusion?"),
                Y("12.", "CmnOsteoStimA12", "D_RAL01N12", "Has the fracture failed to heal after surgery or "
                                                            "casting?")},
               {{"lblCmnOsteoStimAContinue", "Continue Questions for SPINAL Electrical Osteogenesis Stimulator."}},
               "",
               ""});
  // Questions 2 and 4 are a date and a number, so the yes/no slots fall behind the question
  // numbers: 3 is in N02, 5 in N03 and 6 in N04. The condition answer is a digit from 1 to 5 in a
  // one-character field.
  p.push_back({"tabCmnTENS1", "TENS (1)",
               {Y("1.", "CmnTENS1", "D_RAL01N01", "Is the TENS unit ordered for acute post-operative pain?"),
                Dt("2.", "CmnTENSSurgeryDate", "D_RDL08N01", "What is the date of surgery?"),
                Y("3.", "CmnTENS3", "D_RAL01N02", "Is the TENS unit ordered for chronic, intractable pain?"),
                Num("4.", "CmnTENS4", "D_RNL04N01", 2, 0, "How long has the patient had the pain? (Months 1-99)"),
                Y("5.", "CmnTENS5", "D_RAL01N03", kTensConditions),
                Y("6.", "CmnTENS6", "D_RAL01N04", "Have other treatment modalities been tried and failed?")},
               {{"lblCmnTENSHeading", "Transcutaneous Electrical Nerve Stimulator (TENS)\r\nAnswer Questions 1-6 for "
                                      "Rental of TENS.  Answer Questions 3-12 for Purchase of TENS."}},
               "tabCmnTENS2",
               "CmnTENS7"});
  // Goes on with yes/no slot N05 and date slot N02 after the first page. Question 8 is a period of
  // two dates: From has the number and To has none, so QuestionEnd from index 1 gives 3. Questions
  // 10 and 12 take a digit from their labels.
  p.push_back({"tabCmnTENS2", "TENS (2)",
               {Y("7.", "CmnTENS7", "D_RAL01N05", "Has the patient received a month's trial of TENS?"),
                Captioned(Dt("8.", "CmnTENSTrialFrom", "D_RDL08N02", "Trial period:"), "From:"),
                Dt("", "CmnTENSTrialTo", "D_RDL08N03", "To:"),
                Dt("9.", "CmnTENSTrialReeval", "D_RDL08N04", "Date of the re-evaluation at the end of the trial:"),
                Y("10.", "CmnTENS10", "D_RAL01N06",
                  "How often did the patient use the TENS?  1 = Daily   2 = 3 to 6 days per week   3 = 2 or less days "
                  "per week"),
                Y("11.", "CmnTENS11", "D_RAL01N07", "Is there documentation of a significant improvement?"),
                Y("12.", "CmnTENS12", "D_RAL01N08", "How many leads are required?  2 = 2 leads   4 = 4 leads")},
               {},
               "",
               ""});
  // Asks similar things as form 06.02B in another order, so the slots differ in meaning. N01 is
  // chronic pain here but acute pain there, and the re-evaluation date is in date slot N01 instead
  // of N04. Stored answers can be read only together with the certificate form, 0602 or 0603.
  p.push_back({"tabCmnTENSA1", "TENS",
               {Y("1.", "CmnTENSA1", "D_RAL01N01", "Is the TENS unit ordered for chronic, intractable pain?"),
                Num("2.", "CmnTENSA2", "D_RNL04N01", 2, 0, "How long has the patient had the pain? (Months 1-99)"),
                Y("3.", "CmnTENSA3", "D_RAL01N02", kTensConditions),
                Y("4.", "CmnTENSA4", "D_RAL01N03", "Have other treatment modalities been tried and failed?"),
                Y("5.", "CmnTENSA5", "D_RAL01N04", "Is the TENS unit ordered for acute post-operative pain?"),
                Dt("6.", "CmnTENSATrialReeval", "D_RDL08N01", "Date of the re-evaluation at the end of the trial:")},
               {},
               "",
               ""});
  // Shared by the two seat lift pages in question order; FiveQuestions pairs each text with its
  // slot by position, so reordering them would change what stored answers mean.
  const std::vector<std::string> lift = {
      "Does the patient have severe arthritis of the hip or knee, or a severe neuromuscular disease?",
      "Is the patient completely incapable of standing up from a regular armchair or any chair in the home?",
      "Once standing, does the patient have the ability to ambulate?",
      "Have all appropriate therapeutic modalities to enable the patient to transfer been tried and failed?",
      "Is the patient confined to a bed or wheelchair without the seat lift?"};
  // As with the pumps, the pages differ in control names and not in fields. They use N01 to N05
  // and leave the slots from N06 to the vehicle page, which shares certificate form 0702.
  p.push_back({"tabCmnSeatLift1", "Seat Lift Mechanism", FiveQuestions("CmnSeatLift", lift), {}, "", ""});
  p.push_back({"tabCmnSeatLiftA1", "Seat Lift Mechanism", FiveQuestions("CmnSeatLiftA", lift), {}, "", ""});
  // Slots equal the question numbers, with gaps where numbers 9 to 11 are not asked. Beginning at
  // N06 avoids the seat lift answers under the same certificate form.
  p.push_back({"tabCmnPOV1", "Power Operated Vehicle (POV)",
               {Y("6.", "CmnPOV6", "D_RAL01N06", "Does the patient require a POV to move around in the residence?"),
                Y("7.", "CmnPOV7", "D_RAL01N07", "Is the patient unable to operate a manual wheelchair?"),
                Y("8.", "CmnPOV8", "D_RAL01N08", "Is the patient capable of safely operating the controls of a POV?"),
                Y("12.", "CmnPOV12", "D_RAL01N12", "Can the patient transfer safely in and out of the POV?"),
                Y("13.", "CmnPOV13", "D_RAL01N13", "Does the patient have adequate trunk stability to ride the POV?"),
                Y("14.", "CmnPOV14", "D_RAL01N14", "Would the patient be bed or chair confined without the POV?")},
               {},
               "",
               ""});
  // The first answer is written out in full because no helper makes the kind Shown: it has no
  // field and no length, so this page keeps nothing for it. MG and times per day have no number
  // and belong to question 1, which QuestionEnd ends at index 3. The three organs likewise form
  // question 5, one digit each in D_RNL01N01 to N03. The discharge date goes to date slot N02, and
  // the state to D_RAL05N02.
  p.push_back(
      {"tabCmnImmDrugs1", "Immunosuppressive Drugs",
       {{"1.", "CmnImmDrugsHCPCS", "", In::Shown, 0, 0, 0, "Immunosuppressive drug prescribed:", "HCPCS Code:"},
        Num("", "CmnImmDrugsMG", "D_RNL04N01", 4, 0, "MG:"),
        Num("", "CmnImmDrugsTimes", "D_RNL04N02", 4, 0, "Times Per Day:"),
        Y("4.", "CmnImmDrugs4", "D_RAL01N01", "Has the patient received an organ transplant?"),
        Captioned(Num("5.", "CmnImmDrugs5a", "D_RNL01N01", 1, 0,
                      "Which organ(s) have been transplanted? (List most recent transplant) (May enter up to three "
                      "different organs).\r\n1 = Heart   2 = Liver   3 = Kidney   4 = Bone Marrow   5 = Lung   6 = "
                      "Pancreas   9 = Other"),
                  "First organ"),
        Num("", "CmnImmDrugs5b", "D_RNL01N02", 1, 0, "Second organ"),
        Num("", "CmnImmDrugs5c", "D_RNL01N03", 1, 0, "Third organ"),
        Txt("8.", "CmnImmDrugsFacName", "D_RAL60N01", 30, "Name of the facility where the transplant was performed:",
            kFacility),
        Txt("9.", "CmnImmDrugsFacCity", "D_RAL20N01", 20, "City:"),
        Txt("10.", "CmnImmDrugsFacState", "D_RAL05N02", 2, "State:"),
        Dt("11.", "CmnImmDrugsDischarge", "D_RDL08N02", "Date of discharge after the transplant:"),
        Y("12.", "CmnImmDrugs12", "D_RAL01N02", "Was the transplant covered by Medicare?")},
       {},
       "",
       ""});
  // The pump type, route and method are digits listed in the labels and take numeric slots
  // D_RNL01N01 to N03. The hours use the wider D_RNL04N01, because values up to 24 need two
  // digits. Only the drug code has a lookup; the drug name is plain text.
  p.push_back({"tabCmnExtInfPump1", "External Infusion Pump",
               {Num("1.", "CmnExtInfPump1", "D_RNL01N01", 1, 0,
                    "Type of pump:  1 = External infusion pump (non-disposable)   3 = Implantable infusion pump   4 = "
                    "Disposable infusion pump (e.g., elastomeric)"),
                Txt("2.", "CmnExtInfPumpHCPCS", "D_RAL05N01", 5, "HCPCS code of the drug:", kHcpcs),
                Txt("3.", "CmnExtInfPumpDrug", "D_RAL20N01", 20, "Name of the drug:"),
                Num("4.", "CmnExtInfPump4", "D_RNL01N02", 1, 0,
                    "Route of administration:  1 = Intravenous   3 = Epidural   4 = Subcutaneous"),
                Num("5.", "CmnExtInfPump5", "D_RNL01N03", 1, 0,
                    "Method of administration:  1 = Continuous   2 = Intermittent   3 = Bolus"),
                Num("6.", "CmnExtInfPump6", "D_RNL04N01", 2, 0,
                    "What is the total duration of drug infusion per 24 hours? (1 - 24)"),
                Y("7.", "CmnExtInfPump7", "D_RAL01N01", "Is the pump required for the safe administration of the "
                                                          "drug?")},
               {},
               "",
               ""});
  {
    // Three drug codes come first and then three names, so indexes 0 to 2 are question 1 and 3 to
    // 5 are question 2. The captions set below by index depend on this order.
    CmnQuestionPage page{"tabCmnExtInfPumpA1", "External Infusion Pump", {}, {}, "", ""};
    // Drug i is stored in D_RAL05N0i. Only the first has the number and the question text; the
    // others are labelled by drug, as "Drug 2:".
    for (int i = 1; i <= 3; ++i)
      page.questions.push_back(Txt(i == 1 ? "1." : "", "CmnExtInfPumpAHCPCS" + std::to_string(i),
                                   "D_RAL05N0" + std::to_string(i), 5,
                                   i == 1 ? "HCPCS code(s) of the drug(s) that require the use of the pump:"
                                          : "Drug " + std::to_string(i) + ":",
                                   kHcpcs));
    // The first label is taken up by the question, so the drug's name goes into the caption.
    page.questions.front().caption = "Drug 1:";
    // The names use the same numbering as the codes, so drug 2 has its code in D_RAL05N02 and its
    // name in D_RAL20N02.
    for (int i = 1; i <= 3; ++i)
      page.questions.push_back(
          Txt(i == 1 ? "2." : "", "CmnExtInfPumpADrug" + std::to_string(i), "D_RAL20N0" + std::to_string(i), 20,
              i == 1 ? "If a NOC (not otherwise classified) HCPCS code is listed in question 1, enter name of drug."
                     : "Drug " + std::to_string(i) + ":"));
    // Index 3 is the first name, right after the three codes. A fourth code would shift it.
    page.questions[3].caption = "Drug 1:";
    // The route digits differ from form 09.02: here 2 is subcutaneous and 3 epidural, there 4 and
    // 3. The slot differs too, N01 here and N02 there, so answers cannot be carried over
    // unchanged.
    page.questions.push_back(Num("3.", "CmnExtInfPumpA3", "D_RNL01N01", 1, 0,
                                 "Route of administration:  1 = Intravenous   2 = Subcutaneous   3 = Epidural   4 = "
                                 "Other"));
    // Offers no bolus, unlike form 09.02, and uses slot N02 where that form has N03.
    page.questions.push_back(Num("4.", "CmnExtInfPumpA4", "D_RNL01N02", 1, 0,
                                 "Method of administration:  1 = Continuous   2 = Intermittent"));
    p.push_back(page);
  }
  // Question 4 has eight answers in three rows: amino acid, dextrose and lipids. Only the first is
  // numbered, so QuestionEnd from index 2 gives 10, the route question. Row starts the dextrose
  // and lipids lines. Concentrations keep one decimal and have their own fields, D_RPL04N01 to
  // N03, while amounts, protein and days fill D_RNL04N01 to N05.
  p.push_back({"tabCmnParNut1", "Parenteral Nutrition",
               {Y("1.", "CmnParNut1", "D_RAL01N01", "Does the patient have permanent impairment of the "
                                                      "gastrointestinal tract?"),
                Num("3.", "CmnParNut3", "D_RNL01N01", 1, 0, "Days per week infused? (Enter 1 - 7)."),
                Captioned(Num("4.", "CmnParNutAminoAmt", "D_RNL04N01", 4, 0, "Formula:"), "Amino Acid (ml/day)"),
                Num("", "CmnParNutAminoCon", "D_RPL04N01", 4, 1, "Concentration %"),
                Num("", "CmnParNutAminoProtein", "D_RNL04N02", 3, 0, "Gms Protein/Day"),
                Row(Num("", "CmnParNutDextroseAmt", "D_RNL04N03", 4, 0, "Dextrose (ml/day)")),
                Num("", "CmnParNutDextroseCon", "D_RPL04N02", 4, 1, "Concentration %"),
                Row(Num("", "CmnParNutLipidsAmt", "D_RNL04N04", 4, 0, "Lipids (ml/day)")),
                Num("", "CmnParNutLipidsDays", "D_RNL04N05", 1, 0, "Days/Week"),
                Num("", "CmnParNutLipidsCon", "D_RPL04N03", 4, 1, "Concentration %"),
                Y("5.", "CmnParNut5", "D_RAL01N03",
                  "Route of administration:  1 = Central Line   2 = Reserved for future use   3 = Hemodialysis Access "
                  "Line   4 = Reserved for future use   5 = Reserved for future use   6 = Reserved for future use   7 "
                  "= Peripherally Inserted Catheter (PIC)")},
               {},
               "",
               ""});
  // Shares certificate form 1002 with the parenteral page but no field with it: yes/no starts at
  // N05, calories use D_RNL04N06, the slot after the last parenteral one, and days use D_RNL01N02.
  // Keep new fields apart in the same way.
  p.push_back({"tabCmnEntNut1", "Enteral Nutrition",
               {Y("7.", "CmnEntNut7", "D_RAL01N05", "Does the patient have permanent non-function or disease of the "
                                                      "structures that normally permit food to reach the small "
                                                      "bowel?"),
                Y("8.", "CmnEntNut8", "D_RAL01N06", "Does the patient require tube feedings to maintain weight and "
                                                      "strength?"),
                Txt("10.", "CmnEntNutProductName", "D_RAL20N01", 20, "Name of the product:"),
                Num("11.", "CmnEntNutCalories", "D_RNL04N06", 4, 0, "Calories per day:"),
                Num("12.", "CmnEntNut12", "D_RNL01N02", 1, 0, "Days per week administered:"),
                Y("13.", "CmnEntNut13", "D_RAL01N08",
                  "Method of administration:  1 = Syringe   2 = Gravity   3 = Pump   4 = Does not apply"),
                Y("14.", "CmnEntNut14", "D_RAL01N09", "Is the pump required for the safe administration?"),
                Txt("15.", "CmnEntNut15", "D_RAL60N01", 60, "Additional information when required by policy:")},
               {},
               "",
               ""});
  // Product codes and calories come in pairs: product 1 is in slot N01 of both D_RAL05 and
  // D_RNL04, product 2 in N02. The second of each pair has no number and stays in question 3 or 4.
  // The parenteral questions begin here and go on to the second page, as the note's ranges show.
  p.push_back({"tabCmnEntParNutA1", "Enteral / Parenteral Nutrition (1)",
               {Y("1.", "CmnEntParNutA1", "D_RAL01N01", "Is there documentation of a permanent impairment?"),
                Y("2.", "CmnEntParNutA2", "D_RAL01N02", "Is the nutrition the patient's sole source of nutrition?"),
                Captioned(Txt("3.", "CmnEntParNutAProductHCPCS1", "D_RAL05N01", 5, "HCPCS code(s) of the product(s):",
                              kHcpcs),
                          "Product 1:"),
                Txt("", "CmnEntParNutAProductHCPCS2", "D_RAL05N02", 5, "Product 2:", kHcpcs),
                Captioned(Num("4.", "CmnEntParNutACalories1", "D_RNL04N01", 4, 0, "Calories per day for each product:"),
                          "Product 1:"),
                Num("", "CmnEntParNutACalories2", "D_RNL04N02", 4, 0, "Product 2:"),
                Y("5.", "CmnEntParNutA5", "D_RAL01N03",
                  "Method of administration:  1 = Syringe   2 = Gravity   3 = Pump   4 = Oral (i.e. drinking)"),
                Num("6.", "CmnEntParNutA6", "D_RNL01N01", 1, 0, "Days per week administered or infused (1 - 7):"),
                Y("7.", "CmnEntParNutA7", "D_RAL01N04", "Does the patient have a permanent impairment of the "
                                                          "gastrointestinal tract?")},
               {{"lblCmnEntParNutAInstructions",
                 "Answer Questions 1 - 6 for ENTERAL NUTRITION, and 6 - 9 for PARENTERAL NUTRITION."}},
               "tabCmnEntParNutA2",
               "CmnEntParNutAAminoAmt"});
  // Numeric slots continue at N03, since the calories on the first page hold N01 and N02. With six
  // amounts the D_RNL04 slots reach N06, and the lipid days go to D_RNL01N02, beside the days per
  // week in N01. Question 8 has eight answers, so QuestionEnd from index 0 gives 8. The route
  // digits are not those of form 10.02A: 2 means hemodialysis access here and 3 there.
  p.push_back({"tabCmnEntParNutA2", "Enteral / Parenteral Nutrition (2)",
               {Captioned(Num("8.", "CmnEntParNutAAminoAmt", "D_RNL04N03", 4, 0, "Formula:"), "Amino Acid (ml/day)"),
                Num("", "CmnEntParNutAAminoCon", "D_RPL04N01", 4, 1, "Concentration %"),
                Num("", "CmnEntParNutAAminoProtein", "D_RNL04N04", 3, 0, "Gms Protein/Day"),
                Row(Num("", "CmnEntParNutADextroseAmt", "D_RNL04N05", 4, 0, "Dextrose (ml/day)")),
                Num("", "CmnEntParNutADextroseCon", "D_RPL04N02", 4, 1, "Concentration %"),
                Row(Num("", "CmnEntParNutALipidsAmt", "D_RNL04N06", 4, 0, "Lipids (ml/day)")),
                Num("", "CmnEntParNutALipidsDays", "D_RNL01N02", 1, 0, "Days/Week"),
                Num("", "CmnEntParNutALipidsCon", "D_RPL04N03", 4, 1, "Concentration %"),
                Y("9.", "CmnEntParNutA9", "D_RAL01N05",
                  "Route of administration:  1 = Central Line (Including PICC)   2 = Hemodialysis Access Line   3 = "
                  "Peritoneal Catheter")},
               {},
               "",
               ""});
  // The oxygen pages use fields named for their content instead of numbered slots. Question 1
  // joins two results and the test date. Question 4 runs from the provider's name at index 5 to
  // the zip code at index 10, the last answer, so there QuestionEnd stops at the list's end, 11,
  // and not at a new number. The city starts a new row for city, state and zip.
  p.push_back({"tabCmnOxygen1", "Oxygen (1)",
               {Captioned(Num("1.", "CmnOxygenBloodGas", "D_OABLDGAS", 4, 1, "Results of the most recent test:"),
                          "Arterial blood gas (PO2):"),
                Num("", "CmnOxygenSat", "D_OOXIMTRY", 4, 1, "Oxygen saturation (%):"),
                Dt("", "CmnOxygenTestDate", "D_OTESTDT", "Date of test:"),
                Y("2.", "CmnOxygenInOutInd", "D_OINPTIND", "Was the test performed as an inpatient (Y) or as an "
                                                             "outpatient (N)?"),
                Y("3.", "CmnOxygenTestCond", "D_OTSTCOND",
                  "Condition of the test:  1 = At Rest   2 = During Exercise   3 = During Sleep"),
                Captioned(Txt("4.", "CmnOxygenPhysName", "D_OOXIENTY", 33,
                              "Physician or provider performing the test:", kFacility),
                          "Name:"),
                Txt("", "CmnOxygenPhysAdd1", "D_OTFAD1", 30, "Address 1:"),
                Txt("", "CmnOxygenPhysAdd2", "D_OTFAD2", 30, "Address 2:"),
                Row(Txt("", "CmnOxygenPhysCity", "D_OTFCTY", 20, "City:")),
                Txt("", "CmnOxygenPhysState", "D_OTFST", 2, "State:"),
                Zip("CmnOxygenPhysZip", "D_OTFZIP", "Zip:")},
               {},
               "tabCmnOxygen2",
               "CmnOxygenSysType"});
  // The flow rate is text of three characters because the label allows '00X', which is not a
  // number. The results at 4 LPM have fields ending in 4, apart from those of the first test. The
  // note above the findings limits them to results in a borderline range.
  p.push_back({"tabCmnOxygen2", "Oxygen (2)",
               {Y("5.", "CmnOxygenSysType", "D_OSYSTYP",
                  "If you are ordering portable oxygen, is the patient mobile within the home? (Y, N, or D if not "
                  "ordering portable oxygen)"),
                Txt("6.", "CmnOxygenHighFlow", "D_OFLOWRT", 3,
                    "Enter the highest oxygen flow rate ordered for this patient in liters per minute. (if less than 1 "
                    "LPM, enter '00X')"),
                Captioned(Num("7.", "CmnOxygenLpmBloodGas", "D_OABLGAS4", 4, 1, "Results at 4 LPM:"),
                          "Arterial blood gas (PO2):"),
                Num("", "CmnOxygenLpmOxySat", "D_OOXMTRY4", 4, 1, "Oxygen saturation (%):"),
                Dt("", "CmnOxygenLpmTestDate", "D_OTESTDT4", "Date of test:"),
                Y("8.", "CmnOxygenFind1", "D_OCLNFND1", "Does the patient have dependent edema due to congestive "
                                                          "heart failure?"),
                Y("9.", "CmnOxygenFind2", "D_OCLNFND2", "Does the patient have cor pulmonale or pulmonary "
                                                          "hypertension?"),
                Y("10.", "CmnOxygenFind3", "D_OCLNFND3", "Does the patient have a hematocrit greater than 56%?")},
               {{"lblCmnOxygenNote",
                 "Note: If PO2 = 56-59 or Oxygen Saturation = 89%, at least one of the following criteria must be "
                 "met."}},
               "",
               ""});
  // Stores into the same fields as form 484.2, but D_OINPTIND takes 1 to 3 here where the older
  // page layout takes Y or N. Both forms also share the certificate form OXYG, so the form's code
  // is needed to tell which answers apply. The system type and flow rate stand on this page, and
  // the provider's address is not asked.
  p.push_back({"tabCmnOxygenA1", "Oxygen (1)",
               {Captioned(Num("1.", "CmnOxygenABloodGas", "D_OABLDGAS", 4, 1, "Results of the most recent test:"),
                          "Arterial blood gas (PO2):"),
                Num("", "CmnOxygenASat", "D_OOXIMTRY", 4, 1, "Oxygen saturation (%):"),
                Dt("", "CmnOxygenATestDate", "D_OTESTDT", "Date of test:"),
                Y("2.", "CmnOxygenAInOutInd", "D_OINPTIND",
                  "The test was taken:  (1) chronic stable state as an outpatient   (2) within two days prior to "
                  "discharge from an inpatient facility to home   (3) under other circumstances"),
                Y("3.", "CmnOxygenATestCond", "D_OTSTCOND",
                  "Condition of the test:  1 = At Rest   2 = During Exercise   3 = During Sleep"),
                Y("4.", "CmnOxygenASysType", "D_OSYSTYP",
                  "If you are ordering portable oxygen, is the patient mobile within the home? (Y, N, or D if not "
                  "ordering portable oxygen)"),
                Txt("5.", "CmnOxygenAHighFlow", "D_OFLOWRT", 3,
                    "Enter the highest oxygen flow rate ordered for this patient in liters per minute. (if less than 1 "
                    "LPM, enter '00X')"),
                Captioned(Num("6.", "CmnOxygenALpmBloodGas", "D_OABLGAS4", 4, 1, "Results at 4 LPM:"),
                          "Arterial blood gas (PO2):"),
                Num("", "CmnOxygenALpmOxySat", "D_OOXMTRY4", 4, 1, "Oxygen saturation (%):"),
                Dt("", "CmnOxygenALpmTestDate", "D_OTESTDT4", "Date of test:")},
               {},
               "tabCmnOxygenA2",
               "CmnOxygenAFind1"});
  // Holds only the three findings, in the same fields as questions 8 to 10 of form 484.2. The note
  // points back to question 1 on the page before, so a change of numbering there must be made here
  // too.
  p.push_back({"tabCmnOxygenA2", "Oxygen (2)",
               {Y("7.", "CmnOxygenAFind1", "D_OCLNFND1", "Does the patient have dependent edema due to congestive "
                                                           "heart failure?"),
                Y("8.", "CmnOxygenAFind2", "D_OCLNFND2", "Does the patient have cor pulmonale or pulmonary "
                                                           "hypertension?"),
                Y("9.", "CmnOxygenAFind3", "D_OCLNFND3", "Does the patient have a hematocrit greater than 56%?")},
               {{"lblCmnOxygenANote",
                 "Answer questions 7 - 9 only if PO2 = 56 - 59 or Oxygen Saturation = 89 in question 1"}},
               "",
               ""});
  return p;
}

}  // namespace

// The static is filled on the first call, and later calls return the same table. The pages are
// constant and live until the program ends, so callers may keep the span or pointers into it.
std::span<const CmnQuestionPage> CmnQuestionPages() {
  static const std::vector<CmnQuestionPage> pages = Build();
  return pages;
}

// Compares the name exactly, so "tabCmnOsteoStimA1" finds nothing while "tabCMNOsteoStimA1" does.
// An unknown page gives nullptr, which callers must check for.
const CmnQuestionPage* FindCmnQuestionPage(std::string_view page) {
  for (const CmnQuestionPage& p : CmnQuestionPages())
    if (p.page == page) return &p;
  return nullptr;
}

// Gives the index after the last answer of the question that starts at first, so a caller can step
// from question to question by passing the result back in while it is below the page's size.
// Starting at first + 1 means that the answer at first is always included, even if its own number
// is empty. On the second TENS page, first = 1 is "8.", index 2 has no number and index 3 is "9.",
// so the result is 3.
std::size_t QuestionEnd(const CmnQuestionPage& page, std::size_t first) {
  std::size_t end = first + 1;
  while (end < page.questions.size() && page.questions[end].number.empty()) ++end;
  return end;
}

// Drops the first six characters whatever they are, which evens out the two spellings:
// "tabCMNOsteoStimA1" gives "ScrollBoxCmnOsteoStimA1". The size test guards substr, so a name of
// six characters or fewer gives just "ScrollBoxCmn".
std::string ScrollBoxOfPage(std::string_view page) {
  // "tabCmnX" and "tabCMNX" both have the box "ScrollBoxCmnX".
  return "ScrollBoxCmn" + std::string(page.size() > 6 ? page.substr(6) : std::string_view{});
}

}  // namespace claims::professional::dmeframe
