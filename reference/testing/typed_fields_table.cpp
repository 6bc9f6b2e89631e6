#include "reference/testing/typed_fields_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <regex>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/paste_into.h"
#include "platform/testing/test_paths.h"

namespace reference::testing {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// A number that fills the field: as many integer digits as it has room for.
std::string widest(const TypedField& f) {
  const int room = f.Decimals > 0 ? f.Width - f.Decimals - 1 : f.Width;
  std::string digits;
  for (int i = 0; i < room; ++i) digits += static_cast<char>('1' + i % 9);
  if (f.Decimals > 0) {
    digits += '.';
    for (int i = 0; i < f.Decimals; ++i) digits += static_cast<char>('9' - i % 9);
  }
  return digits;
}

// The image the engine keeps for a number typed or shown as text: always
// the field's own number of decimals.
std::string numberImage(const TypedField& f, const std::string& text) {
  std::string s = text;
  if (f.Decimals > 0 && s.find('.') == std::string::npos) s += '.';
  if (f.Decimals > 0) {
    const std::size_t have = s.size() - s.find('.') - 1;
    const auto want = static_cast<std::size_t>(f.Decimals);
    s = have < want ? s + std::string(want - have, '0') : s.substr(0, s.size() - (have - want));
  }
  return std::string(static_cast<std::size_t>(std::max(0, f.Width - static_cast<int>(s.size()))), ' ') + s;
}

// Brings the pages that hold the control forward, as a user would before
// typing into it; false when it stays out of the user's reach (an edit the
// form keeps hidden and fills itself).
bool reveal(QWidget* control) {
  std::vector<std::pair<QTabWidget*, int>> pages;  // innermost first
  for (QWidget* w = control; w && w != control->window(); w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
      if (const int index = tabs->indexOf(w); index >= 0) pages.emplace_back(tabs, index);
  // Outer pages first, each by a click on its tab.
  for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
    QTabBar* bar = page->first->tabBar();
    if (!bar->isTabVisible(page->second)) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page->second).center());
    QApplication::processEvents();
  }
  return control->isVisible() && control->isEnabled();
}

void typeInto(QWidget* control, const std::string& keys) {
  auto* edit = qobject_cast<QLineEdit*>(control);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &in);
  edit->setCursorPosition(0);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, QString::fromLatin1(keys.c_str()));
}

struct Typed {
  std::string keys;
  std::string image;  // what it stores; "" for a refusal
};

// What a user types into a control of this field, and what it stores; shown
// is the field as its edit shows it (fewer digits where it is narrower).
std::vector<Typed> typedCases(const TypedField& f, const TypedField& shown) {
  if (f.Type == 'D')
    return {{"03012021", "20210301"},   // 03/01/2021
            {"02302021", ""},           // 02/30/2021: no such day
            {"13012021", ""},           // month 13
            {"123120", ""}};            // 12/31/20__: unfinished
  if (f.Type == 'N' || f.Type == 'F') {
    std::vector<Typed> cases;
    const std::string wide = widest(shown), full = widest(f);
    cases.push_back({wide, numberImage(f, wide)});
    // A digit more than the field holds.
    if (f.Decimals > 0) {
      cases.push_back({"40.50", numberImage(f, "40.50")});
      cases.push_back({"12,50", ""});
      cases.push_back({full.substr(0, full.find('.')) + "1", ""});
    } else {
      cases.push_back({"1,2", ""});
      cases.push_back({full + "1", ""});
    }
    return cases;
  }
  return {};
}

std::string storedSample(const TypedField& f) {
  if (f.Type == 'D') return "20200115";
  if (f.Type == 'L') return "T";
  return numberImage(f, widest(f));
}

}  // namespace

std::vector<TypedField> TypedFieldsOf(const std::string& table) {
  std::ifstream in(kestr::testing::kInstallStru);
  const std::regex file(R"(^DEFINEFILE\('([^']+)'\))");
  const std::regex field(R"(^DEFINEFIELD\('([^']+)','([A-Z])',(\d+),(\d+)\))");
  std::vector<TypedField> out;
  std::string current, line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, file)) {
      current = upper(m[1]);
    } else if (current == upper(table) && std::regex_search(line, m, field)) {
      const char type = m[2].str()[0];
      if (type == 'D' || type == 'N' || type == 'F' || type == 'L')
        out.push_back({current, m[1], type, std::stoi(m[3]), std::stoi(m[4])});
    }
  }
  return out;
}

std::string StoredImage(const std::string& table, std::int32_t recNo, const std::string& field) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(table);
  t.Open();
  t.Go(recNo);
  const std::string image = t.FieldAsStringRaw(field);
  t.Close();
  return image;
}

void StoreImage(const std::string& table, std::int32_t recNo, const TypedField& field, const std::string& image) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(table);
  t.Open();
  t.Go(recNo);
  ASSERT_TRUE(t.RecordLock());
  const int rc = f4assignN(t.GetFieldHandle(field.Field), image.data(), static_cast<unsigned>(image.size()));
  ASSERT_EQ(rc, 0) << field.Field << " " << image;
  t.FlushRecord();
  t.Unlock();
  t.Close();
}

void CheckTypedFields(TypedForm& form, std::int32_t recNo, platform::RecordingInteraction& ui, Binds binds) {
  const std::string table = form.Table();
  std::map<std::string, TypedField> shapes;
  for (const TypedField& f : TypedFieldsOf(table)) shapes[f.Field] = f;
  ASSERT_FALSE(shapes.empty()) << table;

  // Which typed fields the form binds, and how its number edits are sized.
  std::vector<TypedField> bound;
  std::map<std::string, TypedField> shownAs;  // the shapes of the narrower edits
  form.Edit(recNo, [&](TypedForm::Session& s) {
    for (const auto& [field, control] : s.Controls) {
      const auto shape = shapes.find(field);
      if (shape == shapes.end()) continue;
      bound.push_back(shape->second);
      if (auto* number = dynamic_cast<dbaccess::TCBNumEdit*>(control)) {
        if (s.ShownNarrower.count(field)) {
          EXPECT_LE(number->Length(), shape->second.Width) << table << "." << field;
          shownAs[field] = shape->second;
          shownAs[field].Width = number->Length();
        } else {
          EXPECT_EQ(number->Length(), shape->second.Width) << table << "." << field;
        }
        EXPECT_EQ(number->Decimals(), shape->second.Decimals) << table << "." << field;
      }
    }
  });
  if (binds == Binds::None) {
    for (const TypedField& f : bound) ADD_FAILURE() << table << "." << f.Field << " is bound: the form's checks are due";
    return;
  }
  ASSERT_FALSE(bound.empty()) << table << ": no typed field is bound";

  for (const TypedField& f : bound) {
    SCOPED_TRACE(table + "." + f.Field);
    // A stored value and a blank survive a save that changes nothing.
    for (const std::string& image : {storedSample(f), std::string(static_cast<std::size_t>(f.Width), ' ')}) {
      if (f.Type == 'L' && trimmed(image).empty()) continue;  // a check box has no third state
      StoreImage(table, recNo, f, image);
      ui.clear();
      bool accepted = false;
      form.Edit(recNo, [&](TypedForm::Session& s) {
        s.Accept();
        accepted = s.Accepted();
      });
      EXPECT_TRUE(accepted) << "'" << image << "' " << (ui.texts().empty() ? std::string() : ui.texts().front());
      EXPECT_EQ(StoredImage(table, recNo, f.Field), image);
    }
    // Typed values: stored as typed, or refused with a message and nothing changed.
    const auto shown = shownAs.find(f.Field);
    std::vector<Typed> cases = typedCases(f, shown == shownAs.end() ? f : shown->second);
    // A narrower edit takes a number as wide as it shows; its refusals are
    // the field exit's of its own width.
    if (shown != shownAs.end()) cases.resize(1);
    for (const Typed& t : cases) {
      SCOPED_TRACE("typed " + t.keys);
      bool reachable = true;
      const std::string before = storedSample(f);
      StoreImage(table, recNo, f, before);
      ui.clear();
      bool accepted = false;
      form.Edit(recNo, [&](TypedForm::Session& s) {
        reachable = reveal(s.Controls.at(f.Field));
        if (!reachable) return;
        typeInto(s.Controls.at(f.Field), t.keys);
        EXPECT_TRUE(s.Controls.at(f.Field)->isVisible()) << "the page of the control turned away while typed into";
        s.Accept();
        QCoreApplication::processEvents();
        accepted = s.Accepted();
      });
      if (!reachable) break;
      if (t.image.empty()) {
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(ui.texts().empty()) << "refused without a message";
        EXPECT_EQ(StoredImage(table, recNo, f.Field), before);
      } else {
        EXPECT_TRUE(accepted) << (ui.texts().empty() ? std::string() : ui.texts().front());
        EXPECT_EQ(StoredImage(table, recNo, f.Field), t.image);
      }
    }
  }

  // The copy keeps every typed value of the row.
  for (const TypedField& f : bound) StoreImage(table, recNo, f, storedSample(f));
  if (const std::int32_t copy = form.Copy(recNo)) {
    for (const TypedField& f : bound)
      EXPECT_EQ(StoredImage(table, copy, f.Field), storedSample(f)) << "copy of " << table << "." << f.Field;
  }
}

void CheckPastedTexts(TypedForm& form, std::int32_t recNo, platform::RecordingInteraction& ui,
                      const std::vector<PastedText>& pastes) {
  ui.clear();
  bool accepted = false;
  form.Edit(recNo, [&](TypedForm::Session& s) {
    for (const PastedText& p : pastes) {
      SCOPED_TRACE(form.Table() + "." + p.Field);
      const auto control = s.Controls.find(p.Field);
      ASSERT_NE(control, s.Controls.end()) << "not bound";
      ASSERT_TRUE(reveal(control->second));
      platform::testing::PasteInto(control->second, p.Pasted);
    }
    s.Accept();
    QCoreApplication::processEvents();
    accepted = s.Accepted();
  });
  EXPECT_TRUE(accepted) << (ui.texts().empty() ? std::string() : ui.texts().front());
  for (const PastedText& p : pastes) {
    std::string image = StoredImage(form.Table(), recNo, p.Field);
    while (!image.empty() && image.back() == ' ') image.pop_back();
    EXPECT_EQ(image, p.Stored) << form.Table() << "." << p.Field;
  }
}

}  // namespace reference::testing
