// The form's control table passes the check every form passes and holds
// what the form reads from it: pages, group copies, masks and grids.
#include "attachments/medical/forms/med_form_controls.h"

#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"

namespace attachments::medical {
namespace {

using claims::framework::ControlClass;

// Both checks report each problem as a failure of its own and carry on, so one run names all the
// faulty controls instead of stopping at the first.
TEST(MedicalAttachmentControls, PassesTheTableCheck) {
  for (const auto& p : claims::framework::CheckControlTable(MedicalAttachmentControls(), MedicalAttachmentPrefixes(),
                                                            "BCMEDAT", claims::framework::testing::InstalledStructures()))
    ADD_FAILURE() << p.control << ": " << p.text;
  for (const auto& p : claims::framework::CheckTypedWidths(MedicalAttachmentControls(), MedicalAttachmentPrefixes(),
                                                           "BCMEDAT", claims::framework::testing::InstalledStructures()))
    ADD_FAILURE() << p.control << ": " << p.text;
}

TEST(MedicalAttachmentControls, PagesGroupCopiesAndTheirBindings) {
  const auto& t = MedicalAttachmentControls();
  const std::pair<const char*, const char*> pages[] = {{"tabTherapyGeneral", "General Information"},
                                                       {"tabTherapyTreatment", "Treatment Details"},
                                                       {"tabTherapyNarratives", "Rehabilitation Narratives"},
                                                       {"tabAmbulanceGeneral", "General Information"},
                                                       {"tabAmbulancePickup", "Pickup/Destination/Remarks"},
                                                       {"tabEsrdGeneral", "General Info && Lab Tests"},
                                                       {"tabEsrdMedicalDocs", "Medical Documentation"}};
  for (const auto& [name, caption] : pages) {
    const auto* page = t.find(name);
    ASSERT_NE(page, nullptr) << name;
    // Captions are compared as stored, so the ESRD page is expected with its doubled ampersand,
    // which a caption draws as a single one.
    EXPECT_EQ(page->caption, caption);
    EXPECT_EQ(page->parent, "PageControl1");
  }
  // Each copy edits the same header fields; the hidden pair included.
  for (const char* prefix : {"Therapy", "Amb", "Esrd"}) {
    // Prefix and stem join into the control name: "Amb" with "PatPCN" looks up AmbPatPCN, which
    // must edit M_PCN just as TherapyPatPCN and EsrdPatPCN do.
    const std::string p(prefix);
    for (const auto& [stem, field] : std::vector<std::pair<const char*, const char*>>{
             {"PatPCN", "M_PCN"}, {"PayerID", "M_PAYID"}, {"ProvRecSeq", "M_PROVRSQ"}, {"PayerLOB", "M_PAYLOB"},
             {"PatDOB", "M_PTDOB"}}) {
      const auto* c = t.find(p + stem);
      // The assertion ends the test here, because the next line reads through the pointer.
      ASSERT_NE(c, nullptr) << p + stem;
      EXPECT_EQ(c->fieldName, field);
    }
    EXPECT_NE(t.find("Btn" + p + "Audit"), nullptr);
  }
  EXPECT_EQ(t.find("AmbPatPCN")->parent, "grpAmbulancePatient");
  EXPECT_EQ(t.find("EsrdPayerID")->parent, "grpEsrdClaim");
  // The mask is written out instead of taken from kZipMask, so a change to the shared mask shows
  // up here and has to be confirmed for both zip fields.
  EXPECT_EQ(t.find("AmbPickupZip")->mask, "99999-9999;0;_");
  EXPECT_EQ(t.find("AmbDestZip")->mask, "99999-9999;0;_");
  EXPECT_EQ(t.find("PageControlTherapyNarratives")->cls, ControlClass::PageControl);
  int memos = 0;
  // A control counts when its parent is a tab that itself sits on the narrative page control.
  // Controls on the seven main pages drop out, since those pages have PageControl1 as parent. The
  // prefix test comes first, so the lookup of the parent is made just for names beginning with
  // "tab".
  for (const auto& c : t.controls())
    if (c.parent.rfind("tab", 0) == 0 && t.find(c.parent)->parent == "PageControlTherapyNarratives") {
      EXPECT_EQ(c.cls, ControlClass::Memo);
      ++memos;
    }
  // With the class check in the loop this fixes both sides: the narrative tabs hold nothing but
  // memos, and there are nine of them.
  EXPECT_EQ(memos, 9);
  EXPECT_EQ(t.find("LabHcpcs1")->parent, "grpEsrdLabTests");
  EXPECT_EQ(t.find("EsrdPatWeight")->fieldName, "M_PTWEIGHT");
  for (const char* b : {"BtnClose", "BtnSave", "BtnSaveWithErrors", "BtnErrorList", "lblErrorMessage"})
    EXPECT_EQ(t.find(b)->parent, "PanelButton") << b;
}

TEST(MedicalAttachmentControls, CaptionsAndPagesByType) {
  EXPECT_EQ(MedFormCaption(AttachType::Therapy700), "Institutional Medical Attachment Form (700)");
  EXPECT_EQ(MedFormCaption(AttachType::Therapy701), "Institutional Medical Attachment Form (701)");
  EXPECT_EQ(MedFormCaption(AttachType::Ambulance), "Institutional Medical Attachment Form (Ambulance)");
  EXPECT_EQ(MedFormCaption(AttachType::Esrd), "Institutional Medical Attachment Form (ESRD)");
  // The order matters as well as the count: the general page comes first, and the session tests
  // expect the form to open on it.
  EXPECT_EQ(PagesOf(AttachType::Therapy701).size(), 3u);
  EXPECT_EQ(PagesOf(AttachType::Ambulance).front(), "tabAmbulanceGeneral");
}

}  // namespace
}  // namespace attachments::medical
