/*
 * Turns the argument list into one request plus at most one usage problem, and holds the help and
 * version texts. A single pass over the arguments sorts them into numbers, title-block options and
 * other options, noting in a Parser which options were seen. Checks that depend on several options
 * wait for settle(), which runs once after the pass, picks the mode and reads the nine numbers.
 * Options can therefore come in any order, and a problem is returned as text rather than thrown or
 * printed here.
 */
#include "cli/command_line.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "report/title_options.h"
#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

namespace {

// In the order of the inputs array: readNumbers() uses one index for the argument, its name here
// and its slot in the request, so a reordering must be made in both or a problem would name the
// wrong argument.
constexpr std::array<std::string_view, kInputCount> kArgumentNames = {
    "BF", "HF", "BW", "DPRIME", "ASPRIME", "D", "AS", "FY", "FC"};

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr() stops at the end of a shorter text, so a text shorter than the prefix compares
  // unequal and needs no length check.
  return text.substr(0, prefix.size()) == prefix;
}

// The saw flags hold what the request alone cannot tell. After a bare --csv, for instance, the
// path is still empty, as it is when neither --csv nor --file was given.
struct Parser {
  CommandLine line;
  std::vector<std::string_view> numbers;
  bool sawFile = false, sawCsv = false, sawHelp = false, sawVersion = false;
  bool sawNoRequired = false;
  bool sawMu = false;

  // Keeps the first problem only, so later checks may run on after a failure without hiding its
  // cause. An empty text is no problem, which lets callers pass on a result without testing it.
  void fail(std::string problem) {
    if (!problem.empty() && line.problem.empty()) {
      line.problem = std::move(problem);
    }
  }

  // Returns how many arguments it used: 1, or 2 when an option took the next one.
  std::size_t option(std::string_view arg, const std::string_view* next) {
    if (arg == "--help") {
      sawHelp = true;
    } else if (arg == "--version") {
      sawVersion = true;
    } else if (arg == "--json") {
      line.request.json = true;
    } else if (arg == "--crlf") {
      line.request.crlf = true;
    } else if (arg == "--no-as-required") {
      line.request.findRequiredSteel = false;
      sawNoRequired = true;
    } else if (arg == "--units" || startsWith(arg, "--units=")) {
      // The '=' in the prefix test matters: --unitsx matches neither form and ends as an
      // unrecognized option.
      return valueOption(arg, next, "--units", "si or us",
                         [this](std::string_view value) { unitsValue(value); });
    } else if (arg == "--profile" || startsWith(arg, "--profile=")) {
      return valueOption(arg, next, "--profile", "a NAME",
                         [this](std::string_view value) { profileValue(value); });
    } else if (arg == "--mu" || startsWith(arg, "--mu=")) {
      return valueOption(arg, next, "--mu", "a MOMENT", [this](std::string_view value) {
        sawMu = true;
        muValue(value);
      });
    } else if (arg == "--file" || startsWith(arg, "--file=")) {
      return fileOption(arg, next);
    } else if (arg == "--csv" || startsWith(arg, "--csv=")) {
      return csvOption(arg, next);
    } else {
      fail(joined({"unrecognized option '", arg, "'"}));
    }
    return 1;
  }

  // An option that takes a value, as "--name VALUE" or "--name=VALUE", given to take.
  template <typename Take>
  std::size_t valueOption(std::string_view arg, const std::string_view* next, std::string_view name,
                          std::string_view needs, Take take) {
    // Callers have already matched arg as the bare name or the name with '=', so one character
    // past the name is skipped: --units=us gives "us", and --units= gives an empty value to take.
    if (arg != name) {
      take(arg.substr(name.size() + 1));
      return 1;
    }
    if (next == nullptr) {
      fail(joined({"option '", name, "' needs ", needs}));
      return 1;
    }
    // The next argument is the value whatever it looks like, so in --mu -5 the -5 reaches
    // muValue() and gets its message about negatives. Two arguments count as used even if the
    // value is refused, so it is not read again as a number or an option.
    take(*next);
    return 2;
  }

  void unitsValue(std::string_view value) {
    const std::optional<UnitSystem> units = findUnitSystem(value);
    if (!units) {
      fail(joined({"--units takes si or us, not '", value, "'"}));
      return;
    }
    line.request.units = *units;
  }

  void profileValue(std::string_view value) {
    const CodeProfile* profile = findCodeProfile(value);
    if (profile == nullptr) {
      // The known names joined by ", ", with no separator before the first, so that the message
      // lists the choices.
      std::string names;
      for (const CodeProfile* each : kCodeProfiles) {
        names.append(names.empty() ? "" : ", ").append(each->name);
      }
      fail(joined({"unknown profile '", value, "' (", names, ")"}));
      return;
    }
    line.request.profile = profile;
  }

  void muValue(std::string_view value) {
    const NumberRead read = readNumber(value);
    if (read.problem != NumberProblem::None) {
      fail(joined({"--mu '", value, "' ", numberProblemText(read.problem)}));
    } else if (read.value < 0) {
      fail(joined({"--mu '", value,
                   "' must not be negative: give the sagging moment as a "
                   "positive number"}));
    } else {
      // Stored as typed, without conversion, since a --units later on the line may still change
      // what unit it is in. Zero is accepted.
      line.request.Mu = read.value;
    }
  }

  std::size_t fileOption(std::string_view arg, const std::string_view* next) {
    sawFile = true;
    if (arg != "--file") {
      // 7 is the length of "--file=". The path is copied into a string of the request's own, as
      // arguments are only views.
      line.request.path = std::string(arg.substr(7));
      return 1;
    }
    if (next == nullptr) {
      fail("option '--file' needs a PATH");
      return 1;
    }
    line.request.path = std::string(*next);
    return 2;
  }

  // FILE is optional: the next argument is it unless it looks like an option.
  std::size_t csvOption(std::string_view arg, const std::string_view* next) {
    sawCsv = true;
    if (arg != "--csv") {
      line.request.path = std::string(arg.substr(6));
      return 1;
    }
    // A lone "-" is taken as FILE, but --json or -5 after --csv is left for the main loop. A file
    // whose name starts with '-' has to be given as --csv=-name.
    if (next != nullptr && (*next == "-" || !startsWith(*next, "-"))) {
      line.request.path = std::string(*next);
      return 2;
    }
    return 1;
  }

  void readNumbers() {
    // The count is checked first, so the loop below can index numbers without going past its end.
    if (numbers.size() != kInputCount) {
      fail(joined({"expected 9 numbers (BF HF BW DPRIME ASPRIME D AS FY FC), got ",
                   decimalText(numbers.size())}));
      return;
    }
    for (std::size_t i = 0; i < kInputCount; ++i) {
      const NumberRead read = readNumber(numbers[i]);
      if (read.problem != NumberProblem::None) {
        fail(joined({kArgumentNames[i], " '", numbers[i], "' ", numberProblemText(read.problem)}));
        return;
      }
      line.request.inputs[i] = read.value;
    }
  }

  // Must run after the last argument is read. The mode is chosen first because the checks below
  // compare options with it; where no mode can be chosen it keeps its default, and the problem
  // already recorded is the one reported.
  void settle() {
    CalcRequest& r = line.request;
    if (sawHelp || sawVersion) {
      // With both given, help is shown.
      r.mode = sawHelp ? CalcMode::Help : CalcMode::Version;
      line.problem.clear();  // as GNU programs do, --help and --version win
      return;
    }
    if (sawFile && sawCsv) {
      fail("--file and --csv cannot be used together");
    } else if ((sawFile || sawCsv) && !numbers.empty()) {
      fail(joined({"numbers cannot be given with ", sawFile ? "--file" : "--csv"}));
    } else if (sawFile) {
      r.mode = CalcMode::DefaultsFile;
    } else if (sawCsv) {
      r.mode = CalcMode::Csv;
    } else if (numbers.empty()) {
      fail("no section given: nine numbers, --file PATH or --csv [FILE]");
    } else {
      r.mode = CalcMode::Section;
      readNumbers();
    }
    // --csv with --json is JSON output, so --crlf is refused there too.
    if (r.crlf && (r.mode != CalcMode::Csv || r.json)) {
      fail("--crlf applies to CSV output only");
    }
    if (sawNoRequired && r.mode != CalcMode::Csv) {
      fail("--no-as-required applies to --csv only");
    }
    if (anyTitleField(r.title) && (r.mode == CalcMode::Csv || r.json)) {
      fail("--project and the other title-block options apply to the text report only");
    }
    // Tests the flag rather than Mu, which stays empty when its value was refused.
    if (sawMu && (r.mode == CalcMode::Csv || r.json)) {
      fail(
          "--mu applies to the text report of one section only; a schedule gives each row's "
          "moments in its Mu and MuNeg columns");
    }
  }
};

}  // namespace

// Worked out on each call instead of stored while parsing, so the order of --units and --profile
// does not matter. A named profile wins over the units: --units us --profile program gives the
// program's rules.
const CodeProfile& profileOf(const CalcRequest& request) {
  if (request.profile != nullptr) {
    return *request.profile;
  }
  return request.units == UnitSystem::UsCustomary ? kAci318_19UsProfile : kProgramProfile;
}

bool namesProfile(const CalcRequest& request) {
  // The first test makes --profile program name its profile, though the same rules chosen by
  // default for SI go unnamed.
  return request.profile != nullptr || profileOf(request).id != ProfileId::Program;
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  Parser p;
  bool optionsEnded = false;
  // No step in the header: each branch moves i on by at least one, and by more when an option took
  // a value.
  for (std::size_t i = 0; i < arguments.size();) {
    const std::string_view arg = arguments[i];
    const std::string_view* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
    // Numbers are tested before options, so -5 is a value. Text refused for any reason but
    // NotANumber also goes to numbers, where readNumbers() gives the exact problem instead of
    // "unrecognized option". After "--" everything is a number, even a second "--".
    if (optionsEnded || !startsWith(arg, "-") ||
        readNumber(arg).problem != NumberProblem::NotANumber) {
      p.numbers.push_back(arg);
      ++i;
    } else if (arg == "--") {
      optionsEnded = true;
      // Tried before option(), which would report a title-block option as unrecognized. Zero used
      // means the argument is not one of them.
      ++i;
    } else if (const TitleOptionRead title = readTitleOption(arguments, i, p.line.request.title);
               title.used > 0) {
      p.fail(title.problem);
      i += title.used;
    } else {
      i += p.option(arg, next);
    }
  }
  p.settle();
  return p.line;
}

// Written by hand, so it has to follow changes to the options above, to the profile names and to
// the exit codes in calc_main.h. The raw literal is output as it stands, line breaks and indents
// included.
std::string helpText() {
  return R"(Usage: tbeam-calc [--json | --mu MU] BF HF BW DPRIME ASPRIME D AS FY FC
  or:  tbeam-calc [--json | --mu MU] --file PATH
  or:  tbeam-calc [--json | --crlf] [--no-as-required] --csv [FILE]
Solve reinforced-concrete T-beam sections with the engine of tbeam: the nominal
moment Mn as the window shows it, the failure condition, the analysis behind
them and the ACI 318-19 strain check.

Given nine numbers (mm, mm2, MPa, in the order above), solve that section and
print its calculation.

  --file PATH    solve the section stored in PATH, a default.txt of tbeam
  --csv [FILE]   solve every row of FILE (standard input when FILE is - or
                   absent), a CSV file whose header names
                   bf,hf,bw,dPrime,AsPrime,d,As,fy,fc in any order; other
                   columns are passed through; write CSV to standard output
                 a schedule may give bars instead (h, cover, stirrup, bottom,
                   top, spacing) and moments to check (Mu, MuNeg, in kN-m,
                   and determinate); a column's unit may follow its name in
                   brackets: fy[ksi]
  --units si|us  read and write SI units (the default) or US customary ones
                   (in, in2, psi, kip-ft; forces in kip, stresses in ksi)
  --profile NAME solve with the rules of NAME: program (the window's, the
                   default), aci318-19, or aci318-19-us (the default with
                   --units us); the output names it
  --no-as-required  leave out the search for the steel each moment requires
  --json         write JSON Lines instead, one object per section
  --crlf         end the lines of CSV output with CR LF rather than LF
  --help         display this help and exit
  --version      output version information and exit

The calculation sheet of one section carries a title block, which these fill in
(not with --json or --csv):
  --project TEXT, --job TEXT, --member TEXT, --revision TEXT,
  --made-by NAME, --made-date DATE, --checked-by NAME, --checked-date DATE

With --units us the sheet of one section is written in US customary units too
(its forces in kip, its stresses in ksi, its moments in kip-ft), and it names
its profile. The sheet of one section can be checked against a factored moment
(not with --json or --csv, whose rows give theirs in Mu and MuNeg):
  --mu MU        check the section against the sagging moment MU (kN-m, or
                   kip-ft with --units us): phiMn against it, the
                   utilisation Mu/phiMn and the tension steel it requires

Numbers are read and written with a period, whatever the locale; written
numbers read back as the engine's exact doubles.

Exit status: 0 when every section solved (and, in a schedule with moments,
passed every check), 1 when some section was invalid or not solved (every row
is still written), 2 for a usage error or an unreadable file, 3 when every
section solved but some failed a check of its moments.

The columns and statuses are described in tbeam-calc(1).
)";
}

std::string versionText() {
  // The version is joined to its neighbours at compile time, so TBEAM_VERSION must be a string
  // literal. The line break that opens the raw literal ends the version's line.
  return "tbeam-calc (tbeam) " TBEAM_VERSION R"(
Copyright (c) 2026 The tbeam developers.
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";
}

}  // namespace tbeam
