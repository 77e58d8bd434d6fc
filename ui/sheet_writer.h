#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "ui/command_line.h"

// Calculation sheets without a window (tbeam --sheet, tbeam --sheets): the PDF of the
// section in a defaults file, or one PDF for each row of a beam schedule. They need a
// QGuiApplication, on any platform (the program starts them on the offscreen one), and
// exit with tbeam-calc's statuses.
namespace tbeam {

// Every section solved and every check passed (0), some row invalid or not solved (1), a
// usage error, an unreadable input or a sheet not written (2), every section solved but
// some failed a check (3).
inline constexpr int kSheetsPassed = 0;
inline constexpr int kSheetsNotAllSolved = 1;
inline constexpr int kSheetsTrouble = 2;
inline constexpr int kSheetsFailedCheck = 3;

// --sheet OUT.pdf: the sheet of the section in line.file (defaultsFile when it is empty), its
// title block the window's (the side file beside that file) with the options' fields over it,
// in the units, by the rules and against the Mu that the calculation view keeps there.
int writeSheetOfDefaults(const CommandLine& line, const std::filesystem::path& defaultsFile,
                         std::ostream& messages);

// --sheets DIR --csv SCHEDULE: a sheet for each row, in DIR (made if missing).
int writeSheetsOfSchedule(const CommandLine& line, const std::filesystem::path& defaultsFile,
                          std::ostream& messages);

// The file name of a row's sheet: its mark made safe for a file name ("B-14.pdf"; no '/'
// or '\', no control character, no leading '.', at most 200 bytes), or "line-7.pdf" for a
// row without one.
std::string sheetFileName(std::string_view mark, std::uint64_t line);

}  // namespace tbeam
