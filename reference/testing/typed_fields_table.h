// The table check of typed fields: every bound control of a form whose
// field is a date, number or logical in the installation's structure
// dictionary keeps a stored value through load and save, keeps a blank
// blank, refuses with a message (changing nothing) what is typed but cannot
// be read or does not fit, takes typed values as typed, and keeps the value
// through the form's copy path. Values are typed as a user types them: the
// control's pages are brought forward by their tabs first, and the page
// stays while typing; an edit the form keeps out of reach (hidden, filled by
// a lookup) only goes through load and save. A form joins by describing how
// it is opened on a row (a TypedForm); CheckTypedFields does the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace platform {
class RecordingInteraction;
}

namespace reference::testing {

struct TypedField {
  std::string Table, Field;
  char Type = 'C';  // D, N, F or L
  int Width = 0, Decimals = 0;
};

// The D, N, F and L fields of a table of install/server/Stru.txt.
std::vector<TypedField> TypedFieldsOf(const std::string& table);

// One form as the check drives it.
class TypedForm {
 public:
  virtual ~TypedForm() = default;
  virtual std::string Table() const = 0;  // its table's alias
  // What the form shows while it edits a row.
  struct Session {
    std::map<std::string, QWidget*> Controls;  // the bound controls by field
    std::function<void()> Accept;              // OK or Save, as the user gives it
    std::function<bool()> Accepted;            // the form took the entries
    // Fields whose number edits show fewer digits than the field holds, on
    // purpose: typed to the edit's width, stored values still kept whole.
    std::set<std::string> ShownNarrower;
  };
  // Opens the row for update, runs work while it is shown and closes it.
  virtual void Edit(std::int32_t recNo, const std::function<void(Session&)>& work) = 0;
  // The form's copy of the row (New Provider Options and the like), saved:
  // the new row's number, or 0 for a form without one.
  virtual std::int32_t Copy(std::int32_t /*recNo*/) { return 0; }
};

// All checks over one stored row of the form's table. The row must exist
// and the form must be able to save it as it stands. A form that binds no
// typed field today is named with Binds::None: the check then fails once it
// binds one, so that its checks are added with it.
enum class Binds { Some, None };
void CheckTypedFields(TypedForm& form, std::int32_t recNo, platform::RecordingInteraction& ui,
                      Binds binds = Binds::Some);

// A text pasted into a field's control (clipboard and Ctrl+V), and what
// the row holds after the save, without its trailing blanks.
struct PastedText {
  std::string Field, Pasted, Stored;
};
// Pastes each text into its control, saves as the user does, and checks the
// form took the save and the row holds what a typed value would store.
void CheckPastedTexts(TypedForm& form, std::int32_t recNo, platform::RecordingInteraction& ui,
                      const std::vector<PastedText>& pastes);

// The field's raw image and a change of it, through a handle of their own.
std::string StoredImage(const std::string& table, std::int32_t recNo, const std::string& field);
void StoreImage(const std::string& table, std::int32_t recNo, const TypedField& field, const std::string& image);

}  // namespace reference::testing
