#include "cli/batch_schedule.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cli/batch_reasons.h"
#include "engine/bar_layers.h"
#include "text/bar_designation.h"
#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

namespace {

bool isBlankField(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// "yes", "no", "true" or "false" in any case, blanks around it; empty for anything else.
std::optional<bool> readYesNo(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::array<char, 5> word{};
  if (text.size() > word.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    word[i] = lowerCase(text[i]);
  }
  const std::string_view lower(word.data(), text.size());
  if (lower == "yes" || lower == "true") {
    return true;
  }
  if (lower == "no" || lower == "false") {
    return false;
  }
  return std::nullopt;
}

// The placement refusals that concern the section's dimensions or both faces, not one
// face's bars. Compared as texts: the same literal need not have one address everywhere.
bool isSectionRefusal(std::string_view reason) {
  for (const std::string_view each :
       {kReasonPlacementNotFinite, kReasonHNotPositive, kReasonCoverNegative,
        kReasonStirrupNegative, kReasonSpacingNotPositive, kReasonBarsOverlap}) {
    if (reason == each) {
      return true;
    }
  }
  return false;
}

// The reason a number field gives, "line 3, column 4 (bw): "abc" is not a number".
std::string numberProblem(const HeaderLayout& layout, const CsvRecord& record, Column input,
                          NumberProblem problem) {
  const std::size_t column = layout.inputColumn[at(input)];
  const std::string where =
      joined({columnPrefix(record.line, column), " (", layout.name(column), ")"});
  if (problem == NumberProblem::Empty) {
    return joined({where, " is empty"});
  }
  return joined({where, ": ", quoted(record.field(column)), " ", numberProblemText(problem)});
}

// A number read in the header's unit as the plan writes it: as read where the units are the
// same, else converted.
Cell echoOf(const HeaderLayout& layout, Column input, double value) {
  const Unit read = layout.inputUnit[at(input)], written = layout.plan.unit[at(input)];
  return Cell::of(read == written ? value : fromSi(toSi(value, read), written));
}

// The nine inputs without a schedule, every one required: the reason is the first that is
// not a number, in canonical order. Every cell is set, absent beyond a short row.
std::string readNineInputs(const HeaderLayout& layout, const CsvRecord& record, RowCells& cells,
                           ScheduleRow& row) {
  std::string reason;
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const auto input = static_cast<Column>(i);
    const std::uint32_t column = layout.inputColumn[i];
    if (column >= record.fieldCount()) {
      cells[i] = Cell::absent();
      continue;
    }
    const std::string_view field = record.field(column);
    const NumberRead read = readNumber(field);
    if (read.problem == NumberProblem::None) {
      cells[i] = echoOf(layout, input, read.value);
      row.inputs[i] = toSi(read.value, layout.inputUnit[i]);
    } else {
      cells[i] = Cell::unreadable(field);
      if (reason.empty()) {
        reason = numberProblem(layout, record, input, read.problem);
      }
    }
  }
  return reason;
}

constexpr std::array<Column, 15> kNumberColumns = {
    Column::Bf,    Column::Hf,      Column::Bw,      Column::DPrime, Column::AsPrime,
    Column::D,     Column::As,      Column::Fy,      Column::Fc,     Column::H,
    Column::Cover, Column::Stirrup, Column::Spacing, Column::Mu,     Column::MuNeg};

// One row read against the header, its cells filled as it goes.
class RowReader {
 public:
  RowReader(const HeaderLayout& layout, const CsvRecord& record, const ScheduleOptions& options,
            RowCells& cells)
      : layout_(layout), record_(record), options_(options), cells_(cells) {}

  std::string read(ScheduleRow& row);

 private:
  bool within(Column input) const {
    return layout_.names(input) && layout_.inputColumn[at(input)] < record_.fieldCount();
  }
  std::string_view text(Column input) const {
    return within(input) ? record_.field(layout_.inputColumn[at(input)]) : std::string_view();
  }
  bool given(Column input) const { return within(input) && !isBlankField(text(input)); }
  std::string where(Column input) const {
    const std::size_t column = layout_.inputColumn[at(input)];
    return joined({columnPrefix(record_.line, column), " (", layout_.name(column), ")"});
  }
  bool fail(std::string reason) {
    if (reason_.empty()) {
      reason_ = std::move(reason);
    }
    return false;
  }
  double si(Column input) const {
    return toSi(reads_[at(input)].value, layout_.inputUnit[at(input)]);
  }
  void derived(Column input, double value) {
    cells_[at(input)] = Cell::of(fromSi(value, layout_.plan.unit[at(input)]));
  }

  void readNumbers();
  void echoText();
  bool checkForms();
  bool bothWays(Column area1, Column area2, Column bars, std::string_view steel);
  bool checkNumbers();
  bool required(Column input) const;
  bool readDeterminate(ScheduleRow& row);
  bool readBars(Column input, BarDesignation& designation);
  bool placeBars(ScheduleRow& row);
  bool placementFailed(const char* reason, Column face);
  bool readDemands(ScheduleRow& row);
  void takeSection(ScheduleRow& row);
  void showDerived(const ScheduleRow& row);

  const HeaderLayout& layout_;
  const CsvRecord& record_;
  const ScheduleOptions& options_;
  RowCells& cells_;
  std::array<NumberRead, at(Column::MuNeg) + 1> reads_{};  // of kNumberColumns
  std::string reason_;
};

// Every number the header names, read and echoed: as read where its unit is the output's,
// converted where not; the text as it stood where it is not a number.
void RowReader::readNumbers() {
  for (const Column input : kNumberColumns) {
    if (!within(input)) {
      continue;
    }
    NumberRead& read = reads_[at(input)];
    read = readNumber(text(input));
    cells_[at(input)] = read.problem == NumberProblem::None ? echoOf(layout_, input, read.value)
                                                            : Cell::unreadable(text(input));
  }
}

void RowReader::echoText() {
  for (const Column input : {Column::Bottom, Column::Top}) {
    if (within(input)) {
      cells_[at(input)] = Cell::textOf(text(input));
    }
  }
}

// A layer of steel given both ways; false, with the reason, when it is.
bool RowReader::bothWays(Column area1, Column area2, Column bars, std::string_view steel) {
  const Column area = given(area1) ? area1 : area2;
  if (!given(bars) || !given(area)) {
    return true;
  }
  const auto named = [&](Column input) {
    return joined({kColumns[at(input)].name, " (column ",
                   decimalText(layout_.inputColumn[at(input)] + 1), ")"});
  };
  return fail(joined({linePrefix(record_.line), ": ", named(area), " and ", named(bars),
                      " both give the ", steel, "; leave one of them empty"}));
}

bool RowReader::checkForms() {
  if (!bothWays(Column::D, Column::As, Column::Bottom, "tension steel") ||
      !bothWays(Column::DPrime, Column::AsPrime, Column::Top, "compression steel")) {
    return false;
  }
  const bool tension = given(Column::Bottom) || given(Column::D) || given(Column::As);
  if (!tension && layout_.names(Column::Bottom)) {
    return fail(joined({where(Column::Bottom), " is empty",
                        layout_.names(Column::D) ? ": give the bottom bars, or d and As" : ""}));
  }
  return true;
}

// Whether the row must give the number: the dimensions and strengths, each layer's pair
// when it gives one of them, and what bars and a hogging moment need.
bool RowReader::required(Column input) const {
  const bool bars = given(Column::Bottom) || given(Column::Top);
  switch (input) {
    case Column::D:
    case Column::As:
      return !given(Column::Bottom);
    case Column::DPrime:
    case Column::AsPrime:
      return given(Column::DPrime) || given(Column::AsPrime);
    case Column::H:
      return bars || given(Column::MuNeg);
    case Column::Cover:
    case Column::Stirrup:
      return bars;
    case Column::Spacing:
    case Column::Mu:
    case Column::MuNeg:
      return false;
    default:
      return true;
  }
}

// The first number in canonical order that is not one, or that is required and empty.
bool RowReader::checkNumbers() {
  for (const Column input : kNumberColumns) {
    if (!layout_.names(input)) {
      continue;
    }
    const NumberProblem problem = reads_[at(input)].problem;
    if (problem != NumberProblem::None && (problem != NumberProblem::Empty || required(input))) {
      return fail(numberProblem(layout_, record_, input, problem));
    }
  }
  return true;
}

bool RowReader::readDeterminate(ScheduleRow& row) {
  if (!within(Column::Determinate)) {
    return true;
  }
  Cell& cell = cells_[at(Column::Determinate)];
  const std::string_view field = text(Column::Determinate);
  if (isBlankField(field)) {
    cell = Cell::flag(false);
    return true;
  }
  const std::optional<bool> yes = readYesNo(field);
  if (!yes) {
    cell = Cell::unreadable(field);
    return fail(joined({where(Column::Determinate), ": ", quoted(field), " is not yes or no"}));
  }
  cell = Cell::flag(*yes);
  row.demands.determinate = *yes;
  return true;
}

bool RowReader::readBars(Column input, BarDesignation& designation) {
  if (!given(input)) {
    return true;
  }
  const BarSizeTable table =
      options_.units == UnitSystem::UsCustomary ? BarSizeTable::InchPound : BarSizeTable::Metric;
  BarDesignationRead read = readBarDesignation(text(input), table);
  if (read.problem != BarProblem::None) {
    return fail(joined({where(input), ": ", read.message}));
  }
  designation = read.designation;
  return true;
}

bool RowReader::placementFailed(const char* reason, Column face) {
  if (isSectionRefusal(reason)) {
    return fail(joined({linePrefix(record_.line), ": ", reason}));
  }
  return fail(joined({where(face), ": ", reason}));
}

// The bars of either face placed from h, cover and stirrup, and what they give the section.
bool RowReader::placeBars(ScheduleRow& row) {
  BarDesignation bottom, top;
  if (!readBars(Column::Bottom, bottom) || !readBars(Column::Top, top)) {
    return false;
  }
  if (bottom.bars.empty() && top.bars.empty()) {
    return true;
  }
  const double h = si(Column::H);
  const BarCover cover{si(Column::Cover), si(Column::Stirrup),
                       given(Column::Spacing) ? std::optional(si(Column::Spacing)) : std::nullopt};
  SectionInputs& in = row.inputs;
  if (bottom.bars.empty()) {
    const FacePlacement placed = tbeam::placeBars(top.bars, h, cover);
    if (placed.status != PlacementStatus::Placed) {
      return placementFailed(placed.reason, Column::Top);
    }
    in[at(Column::AsPrime)] = placed.area;
    in[at(Column::DPrime)] = placed.centroid;
    row.depths.dtNeg = h - placed.firstLayerCentroid;
    return true;
  }
  const SectionBars placed = placeSectionBars(h, cover, bottom.bars, top.bars);
  if (placed.status != PlacementStatus::Placed) {
    return placementFailed(placed.reason,
                           placed.face == BarFace::Top ? Column::Top : Column::Bottom);
  }
  in[at(Column::As)] = placed.As;
  in[at(Column::D)] = placed.d;
  if (!top.bars.empty()) {
    in[at(Column::AsPrime)] = placed.AsPrime;
    in[at(Column::DPrime)] = placed.dPrime;
  }
  row.dt = placed.dt;
  row.depths = beamDepths(placed, h);
  return true;
}

bool RowReader::readDemands(ScheduleRow& row) {
  row.demands.findRequiredSteel = options_.findRequiredSteel;
  for (const auto& [input, moment, negative] :
       {std::tuple{Column::Mu, &Demands::Mu, kReasonMuNegative},
        std::tuple{Column::MuNeg, &Demands::MuNeg, kReasonMuNegNegative}}) {
    if (!given(input)) {
      continue;
    }
    const double value = si(input);
    if (value < 0) {
      return fail(joined({where(input), ": ", negative}));
    }
    row.demands.*moment = value;
  }
  if (row.demands.MuNeg) {
    const char* refusal = hoggingSection(sectionWith(row.inputs), row.depths, false).refusal;
    if (refusal != nullptr) {
      return fail(joined({linePrefix(record_.line), ": ", refusal}));
    }
  }
  return true;
}

// The cells of the steel the row did not give as numbers: placed bars, or no compression
// steel at all.
void RowReader::showDerived(const ScheduleRow& row) {
  const bool tensionBars = given(Column::Bottom);
  const bool compressionNumbers = given(Column::DPrime) || given(Column::AsPrime);
  for (const Column input : {Column::DPrime, Column::AsPrime, Column::D, Column::As}) {
    const bool tension = input == Column::D || input == Column::As;
    if (tension ? tensionBars : !compressionNumbers) {
      derived(input, row.inputs[at(input)]);
    }
  }
}

// The numbers as the engine takes them.
void RowReader::takeSection(ScheduleRow& row) {
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const auto input = static_cast<Column>(i);
    if (layout_.names(input) && reads_[i].problem == NumberProblem::None) {
      row.inputs[i] = si(input);
    }
  }
}

std::string RowReader::read(ScheduleRow& row) {
  readNumbers();
  echoText();
  // The first reason is kept: the ways the steel is given, then the numbers, then the rest.
  checkForms();
  checkNumbers();
  readDeterminate(row);
  if (reason_.empty()) {
    takeSection(row);
    if (given(Column::H)) {
      row.depths.h = si(Column::H);
    }
    if (placeBars(row) && readDemands(row)) {
      showDerived(row);
    }
  }
  return std::move(reason_);
}

}  // namespace

std::string readScheduleRow(const HeaderLayout& layout, const CsvRecord& record,
                            const ScheduleOptions& options, RowCells& cells, ScheduleRow& row) {
  if (!layout.plan.schedule) {
    return readNineInputs(layout, record, cells, row);
  }
  return RowReader(layout, record, options, cells).read(row);
}

}  // namespace tbeam
