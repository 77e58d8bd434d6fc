#include "defaults/sheet_fields_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "text/number_text.h"

namespace tbeam {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "# tbeam: the calculation sheet's fields, beside ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool isKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 where there is none:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
    return 0;
  }
  for (std::size_t k = i + 2; k < i + length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) {
      return 0;
    }
  }
  return length;
}

bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8Length(text, i);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

// Each byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string asUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8Length(text, i);
    out += length == 0 ? kReplacement : text.substr(i, length);
    i += std::max<std::size_t>(length, 1);
  }
  return out;
}

int hexValue(char c) {
  const char* at = std::find(kHexDigits, kHexDigits + 16, c >= 'a' && c <= 'f' ? c - 32 : c);
  return at == kHexDigits + 16 ? -1 : static_cast<int>(at - kHexDigits);
}

std::string escaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (isControl(static_cast<unsigned char>(c))) {
          const auto byte = static_cast<unsigned char>(c);
          out += "\\x";
          out += kHexDigits[byte >> 4];
          out += kHexDigits[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The value that text stands for, or nothing where an escape does not read, a control
// character stands unescaped (a tab may) or the result is not UTF-8.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      if (isControl(static_cast<unsigned char>(c)) && c != '\t') {
        return std::nullopt;
      }
      out += c;
      continue;
    }
    if (++i == text.size()) {
      return std::nullopt;
    }
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
          return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (!isUtf8(out)) {
    return std::nullopt;
  }
  return out;
}

std::string reasonFromErrno(int error) {
  return std::generic_category().message(error);
}

std::string shownName(const fs::path& file) {
  const fs::path name = file.filename();
  return (name.empty() ? file : name).string();
}

SheetFieldsLoad unreadable(std::string message) {
  return {SheetFieldsStatus::Unreadable, std::move(message), {}};
}

// A file descriptor closed when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// Reads a regular file of at most kSheetFieldsLimit bytes into text; opened without waiting,
// so that a pipe cannot block the program. The problem, or "" when read.
std::string readWhole(const fs::path& file, std::string& text, bool& missing) {
  const std::string name = shownName(file);
  const Descriptor handle{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (handle.fd < 0) {
    missing = errno == ENOENT;
    return "cannot read " + name + ": " + reasonFromErrno(errno);
  }
  struct stat status {};
  if (::fstat(handle.fd, &status) != 0) {
    return "cannot read " + name + ": " + reasonFromErrno(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return name + " is not a regular file";
  }
  std::string bytes(kSheetFieldsLimit + 1, '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(handle.fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return "cannot read " + name + ": " + reasonFromErrno(errno);
    }
    if (got == 0) {
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  if (have > kSheetFieldsLimit) {
    return name + " is larger than " + std::to_string(kSheetFieldsLimit / 1024) + " KiB";
  }
  bytes.resize(have);
  text = std::move(bytes);
  return {};
}

}  // namespace

const SheetFields::Line* SheetFields::find(std::string_view key) const {
  const auto line =
      std::find_if(lines_.begin(), lines_.end(), [key](const Line& l) { return l.key == key; });
  return line == lines_.end() ? nullptr : &*line;
}

SheetFields::Line* SheetFields::find(std::string_view key) {
  return const_cast<Line*>(std::as_const(*this).find(key));
}

std::optional<std::string> SheetFields::text(std::string_view key) const {
  const Line* line = find(key);
  if (line == nullptr || !line->readable) {
    return std::nullopt;
  }
  return line->value;
}

void SheetFields::setText(std::string_view key, std::string_view value) {
  std::string wanted = asUtf8(trimmed(value));
  Line* line = find(key);
  if (line != nullptr) {
    if (!line->readable || line->value != wanted) {
      line->value = std::move(wanted);
      line->readable = true;
      line->changed = true;
    }
    return;
  }
  if (lines_.empty()) {
    lines_.push_back({{}, {}, false, std::string(kFirstLine) + "default.txt", false});
  }
  lines_.push_back({std::string(key), std::move(wanted), true, {}, true});
}

std::optional<std::vector<int>> SheetFields::numbers(std::string_view key) const {
  const std::optional<std::string> value = text(key);
  if (!value) {
    return std::nullopt;
  }
  std::vector<int> numbers;
  std::string_view rest = *value;
  while (!(rest = trimmed(rest)).empty()) {
    const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    int number = 0;
    const auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, number);
    if (error != std::errc() || ptr != rest.data() + end) {
      return std::nullopt;
    }
    numbers.push_back(number);
    rest.remove_prefix(end);
  }
  if (numbers.empty()) {
    return std::nullopt;
  }
  return numbers;
}

void SheetFields::setNumbers(std::string_view key, const std::vector<int>& values) {
  std::string text;
  for (const int value : values) {
    text += (text.empty() ? "" : " ") + std::to_string(value);
  }
  setText(key, text);
}

std::string SheetFields::fileText() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.changed ? line.key + " = " + escaped(line.value) : line.asRead;
    text += '\n';
  }
  return text;
}

SheetFields SheetFields::fromFileText(std::string_view text) {
  SheetFields fields;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view asRead = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!asRead.empty() && asRead.back() == '\r') {
      asRead.remove_suffix(1);
    }
    Line line{{}, {}, false, std::string(asRead), false};
    const std::string_view content = trimmed(asRead);
    const std::size_t equals = content.find('=');
    const std::string_view key = trimmed(content.substr(0, equals));
    if (!content.starts_with('#') && equals != std::string_view::npos && isKey(key)) {
      line.key = key;
      const std::optional<std::string> value = unescaped(trimmed(content.substr(equals + 1)));
      line.readable = value.has_value();
      line.value = value.value_or(std::string());
    }
    fields.lines_.push_back(std::move(line));
  }
  return fields;
}

bool SheetFields::operator==(const SheetFields& other) const {
  return fileText() == other.fileText();
}

// --- The view's choices

namespace {

constexpr std::string_view kProgramRules = "program";
constexpr std::string_view kCodeRules = "aci318-19";
constexpr std::string_view kCodeRulesUs = "aci318-19-us";  // read as the code too

}  // namespace

std::string momentEntryText(const MomentEntry& moment) {
  std::array<char, kNumberTextCapacity> number{};
  std::string text(number.data(), writeNumber(number.data(), moment.value));
  text += ' ';
  text += unitName(moment.unit);
  return text;
}

std::optional<MomentEntry> readMomentEntry(std::string_view text) {
  text = trimmed(text);
  const std::size_t blank = text.find_last_of(" \t");
  if (blank == std::string_view::npos) {
    return std::nullopt;  // a number alone could be in either system's unit
  }
  const NumberRead read = readNumber(text.substr(0, blank));
  const std::optional<Unit> unit = findUnit(text.substr(blank + 1));
  if (read.problem != NumberProblem::None || !(read.value >= 0) || !unit ||
      dimensionOf(*unit) != Dimension::Moment) {
    return std::nullopt;
  }
  return MomentEntry{read.value, *unit};
}

SheetChoices sheetChoicesOf(const SheetFields& fields) {
  SheetChoices choices;
  if (const auto units = fields.text(sheet_keys::kUnits)) {
    choices.units = findUnitSystem(*units).value_or(UnitSystem::Si);
  }
  const std::optional<std::string> rules = fields.text(sheet_keys::kProfile);
  if (rules == kCodeRules || rules == kCodeRulesUs) {
    choices.rules = RulesChoice::Code;
  }
  if (const auto moment = fields.text(sheet_keys::kMu)) {
    choices.Mu = readMomentEntry(*moment);
  }
  return choices;
}

void setSheetChoices(SheetFields& fields, const SheetChoices& choices) {
  fields.setText(sheet_keys::kUnits, choices.units == UnitSystem::UsCustomary ? "us" : "si");
  fields.setText(sheet_keys::kProfile,
                 choices.rules == RulesChoice::Code ? kCodeRules : kProgramRules);
  fields.setText(sheet_keys::kMu, choices.Mu ? momentEntryText(*choices.Mu) : std::string());
}

fs::path sheetFieldsFileBeside(const fs::path& defaultsFile) {
  const fs::path name =
      defaultsFile.filename().empty() ? fs::path("default.txt") : defaultsFile.filename();
  fs::path beside = name.stem();
  beside += ".sheet";
  beside += name.extension();
  return defaultsFile.parent_path() / beside;
}

SheetFieldsLoad loadSheetFields(const fs::path& file) {
  try {
    std::string text;
    bool missing = false;
    std::string problem = readWhole(file, text, missing);
    if (missing) {
      return {};
    }
    if (!problem.empty()) {
      return unreadable(std::move(problem));
    }
    return {SheetFieldsStatus::Loaded, {}, SheetFields::fromFileText(text)};
  } catch (const std::bad_alloc&) {
    return unreadable("out of memory");
  } catch (const std::exception& e) {
    return unreadable(e.what());
  }
}

SaveResult saveSheetFields(const SheetFields& fields, const fs::path& file) {
  try {
    return replaceFileText(file, fields.fileText());
  } catch (const std::exception&) {
    return {false, "out of memory", {}};
  }
}

}  // namespace tbeam
