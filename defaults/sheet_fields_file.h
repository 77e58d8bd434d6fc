#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defaults/defaults_file.h"
#include "text/units.h"

// The sheet's side file: what the calculation sheet and its view keep beside the defaults
// file, which stays exactly as the window writes it. Plain UTF-8 text, one "key = value" a
// line, that a person can read and mend:
//
//   # tbeam: the calculation sheet's fields, beside default.txt
//   project = Riverside offices
//   member = B-14
//   view_size = 1000 820
//
// - A key is ASCII letters, digits, '_', '-' and '.'; blanks around the '=' and at the ends of
//   a line belong to neither key nor value. A value is one line of text: a backslash starts
//   an escape (\n, \r, \t, \\, or \xHH for another control character), so that any text reads
//   back as it was written, but for blanks at its ends.
// - Comments ('#' first), blank lines, keys this program does not know and lines that do not
//   read are kept as they are, in their places, when the file is written again. Where a key
//   is given twice, the first counts.
// - A value that is not UTF-8, holds a control character or an escape that does not read is
//   taken as not given; so is a whole file that is missing, too large or unreadable: reading
//   it never stops the program.
namespace tbeam {

// The keys that tbeam writes. Each face reads the ones it knows; others may add their own.
namespace sheet_keys {
// The title block, every page's (report/title_block.h): free text.
inline constexpr std::string_view kProject = "project";
inline constexpr std::string_view kJobNumber = "job_number";
inline constexpr std::string_view kMember = "member";
inline constexpr std::string_view kMadeBy = "made_by";
inline constexpr std::string_view kMadeDate = "made_date";
inline constexpr std::string_view kCheckedBy = "checked_by";
inline constexpr std::string_view kCheckedDate = "checked_date";
inline constexpr std::string_view kRevision = "revision";
// The calculation view: its size in pixels ("1000 820"), the heights of its two panes
// ("300 480") and whether its title block's fields are shown ("shown" or "hidden").
inline constexpr std::string_view kViewSize = "view_size";
inline constexpr std::string_view kViewPanes = "view_panes";
inline constexpr std::string_view kViewTitleBlock = "view_title_block";
// The calculation view's choices (SheetChoices below): the units it shows ("si" or "us"), the
// rules it solves by ("program" or "aci318-19") and the factored sagging moment it checks,
// as typed with its unit ("550 kip-ft"; empty for none).
inline constexpr std::string_view kUnits = "units";
inline constexpr std::string_view kProfile = "profile";
inline constexpr std::string_view kMu = "mu";
}  // namespace sheet_keys

class SheetFields {
 public:
  // The value given for key, or nothing where the file does not give it (or not readably).
  std::optional<std::string> text(std::string_view key) const;
  // Gives key value, in the place it had, or at the end for a new key. key must be a key as
  // above; a value with blanks at its ends is written without them.
  void setText(std::string_view key, std::string_view value);

  // Whole numbers separated by blanks, as "1000 820"; nothing where the value is not that.
  std::optional<std::vector<int>> numbers(std::string_view key) const;
  void setNumbers(std::string_view key, const std::vector<int>& values);

  // The file's text: every line as it was read, a key's line rewritten only where its value
  // changed, new keys at the end; LF line ends. A new file starts with a line that says
  // what it is.
  std::string fileText() const;
  static SheetFields fromFileText(std::string_view text);

  bool operator==(const SheetFields& other) const;

 private:
  struct Line {
    std::string key;    // empty for a comment or a line that does not read
    std::string value;  // the value as it reads, when readable
    bool readable = false;
    std::string asRead;    // the line as it stood in the file
    bool changed = false;  // written from key and value, not as read
  };
  const Line* find(std::string_view key) const;
  Line* find(std::string_view key);

  std::vector<Line> lines_;
};

// The rules a sheet is solved by: the program's own, or the code's (ACI 318-19, in the edition
// of the sheet's units).
enum class RulesChoice { Program, Code };

// A moment as the user typed it, in the unit it was typed in: 550 kip-ft.
struct MomentEntry {
  double value = 0;
  Unit unit = Unit::KilonewtonMetre;
  bool operator==(const MomentEntry& other) const = default;
};

// What the reader of a sheet chose of it, beside the title block. A file without these keys,
// or with a value that does not read (an unknown name, a moment that is not a finite number
// of at least 0 followed by a moment's unit), gives SI, the program's rules and no moment.
struct SheetChoices {
  UnitSystem units = UnitSystem::Si;
  RulesChoice rules = RulesChoice::Program;
  std::optional<MomentEntry> Mu;
  bool operator==(const SheetChoices& other) const = default;
};

SheetChoices sheetChoicesOf(const SheetFields& fields);
void setSheetChoices(SheetFields& fields, const SheetChoices& choices);

// "550 kip-ft", as the side file writes a moment; and back, nothing where it does not read.
std::string momentEntryText(const MomentEntry& moment);
std::optional<MomentEntry> readMomentEntry(std::string_view text);

// The side file beside defaultsFile: "default.sheet.txt" beside "default.txt".
std::filesystem::path sheetFieldsFileBeside(const std::filesystem::path& defaultsFile);

enum class SheetFieldsStatus { Loaded, Missing, Unreadable };

struct SheetFieldsLoad {
  SheetFieldsStatus status = SheetFieldsStatus::Missing;
  std::string message;  // why it could not be read, when Unreadable
  SheetFields fields;   // empty unless Loaded
};

// Reads at most kSheetFieldsLimit bytes of a regular file; a folder, a pipe, a device or a
// larger file is Unreadable. Nothing is thrown.
SheetFieldsLoad loadSheetFields(const std::filesystem::path& file);
inline constexpr std::size_t kSheetFieldsLimit = 256 * 1024;

// Replaces file with fields.fileText() as safely as the defaults file is replaced.
SaveResult saveSheetFields(const SheetFields& fields, const std::filesystem::path& file);

}  // namespace tbeam
