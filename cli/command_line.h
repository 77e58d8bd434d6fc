#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/code_profile.h"
#include "engine/section_record.h"
#include "report/sheet_units.h"
#include "report/title_block.h"
#include "text/units.h"

namespace tbeam {

enum class CalcMode { Help, Version, Section, DefaultsFile, Csv };

struct CalcRequest {
  CalcMode mode = CalcMode::Help;
  SectionInputs inputs{};  // Section
  std::string path;        // DefaultsFile; Csv ("-" or empty for standard input)
  bool json = false;
  bool crlf = false;
  TitleBlock title;                   // for the text report of one section: --project, --job, ...
  UnitSystem units = UnitSystem::Si;  // --units: of the inputs read and the values written
  const CodeProfile* profile = nullptr;  // --profile; nullptr for the units' own
  bool findRequiredSteel = true;         // --no-as-required clears it
  std::optional<double> Mu;              // --mu, for one section: kN-m or kip-ft by --units
};

// The profile a request solves with: the one --profile names, else aci318-19-us for US
// customary units and the program's for SI.
const CodeProfile& profileOf(const CalcRequest& request);

// Whether the output names its profile: when --profile was given, or the profile is not
// the program's.
bool namesProfile(const CalcRequest& request);

struct CommandLine {
  CalcRequest request;
  std::string problem;  // a usage error, when not empty
};

// Reads tbeam-calc's arguments (without the program name). An argument that reads as a
// number is a value even when it starts with '-', so negative inputs need no "--".
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// Texts of --help and --version.
std::string helpText();
std::string versionText();

}  // namespace tbeam
