#pragma once

// The C interface of the page's WebAssembly module: the calculator's engine, number text,
// calculation document and result columns, with nothing else. Everything crosses through
// the module's linear memory: the script writes UTF-8 texts into the scratch area and
// passes doubles as they are; the module answers with doubles and with pointers to UTF-8
// texts that stay valid until the next call that changes them.
//
// A computation: set the nine inputs (and any options, bars and moments), run, then read
// its fields. Inputs, bars' h, cover and stirrup, and moments are in the page's units (the
// option "units": SI, mm, mm², MPa, kN-m; or US customary, in, in², psi, kip-ft); the engine
// computes in SI, converted once on the way in. A field is one of tbeam-calc's result
// columns under the same name ("status", "Mn", "c", ..., always in SI as the engine gives
// them) or one of the page's own:
// - "resultText" (Mn in the page's units as the window shows it, "00.00"; empty when there
//   is no result) and "verdict" (the window's failure condition, or why there is no result);
// - "units" ("si", "us"), "profile" (the profile's name), "MnShown" (Mn in the page's units);
// - "summary" (the checks summary and key values, a line each), "titleLine" (the title
//   block in one line, for every printed page);
// - "document" (the calculation sheet as plain text), "html" (the same as the content of
//   an HTML body, escaped, its figures' place marked) and "figures" (what the diagrams
//   draw, as JSON: web/module/page_figures.h), each made when first asked for;
// - with bars: "barsLine" (what they give: "As = 1963.50 mm², d = 537.50 mm, dt = 537.50 mm")
//   and "As", "d", "dt", "AsPrime", "dPrime" of the bars in the page's units as
//   "barsAs", "barsD", "barsDt", "barsAsPrime", "barsDPrime";
// - with Mu: "demandCheck" (OK or NOT OK), "demandLine" (the summary's flexure line),
//   "demandFailed" (the failed checks, "flexure, strain limit"), "demandPhiMn",
//   "demandUtilisation", "demandUtilisationText", "demandAsRequired" (in the page's units)
//   and "demandNote" (the steel required, or why there is none);
// - with MuNeg the same for the hogging moment, "neg…" in place of "demand…", and "negMn";
// - "check": OK or NOT OK for every moment given, absent without one.
// The script learns the fields by name, so a field added here needs no change to the way
// it reads them.

#include <cstdint>

#if defined(__wasm__)
#define TBEAM_EXPORT(name) __attribute__((export_name(name)))
#else
#define TBEAM_EXPORT(name)
#endif

extern "C" {

// A buffer of at least size bytes for the script to write a text into; it moves when a
// later call asks for more.
TBEAM_EXPORT("tbeam_scratch") char* tbeam_scratch(std::uint32_t size);

// The window's text-to-number rule for a box (boxTextToNumber), and whether the whole text
// is one number (readsWhollyAsNumber): 1 or 0.
TBEAM_EXPORT("tbeam_read_box") double tbeam_read_box(const char* text, std::uint32_t size);
TBEAM_EXPORT("tbeam_box_is_whole")
std::int32_t tbeam_box_is_whole(const char* text, std::uint32_t size);

// The text the window writes into a box for value (numberToBoxText): answered as
// tbeam_answer() and tbeam_answer_size().
TBEAM_EXPORT("tbeam_box_text") void tbeam_box_text(double value);
TBEAM_EXPORT("tbeam_answer") const char* tbeam_answer();
TBEAM_EXPORT("tbeam_answer_size") std::uint32_t tbeam_answer_size();

// value of the quantity (0 length, 1 area, 2 strength, 3 stress, 4 force, 5 moment, as
// text/units.h numbers them) from SI into US customary units when toUs is 1, and back when
// it is 0, with the exact factors the computations use.
TBEAM_EXPORT("tbeam_convert")
double tbeam_convert(double value, std::uint32_t quantity, std::int32_t toUs);

// The shortest text that reads back as value, as tbeam-calc writes numbers (writeNumber):
// answered as tbeam_answer() and tbeam_answer_size().
TBEAM_EXPORT("tbeam_number_text") void tbeam_number_text(double value);

// value with decimals decimals, as the sheet writes fixed figures (fixedText): answered as
// tbeam_answer() and tbeam_answer_size().
TBEAM_EXPORT("tbeam_fixed") void tbeam_fixed(double value, std::int32_t decimals);

// A number as tbeam-calc reads one, the whole text or nothing (readNumber): its value, 0
// when the text is not a number, and in tbeam_answer() why not ("is not a number"), or
// nothing when it is one.
TBEAM_EXPORT("tbeam_read_number") double tbeam_read_number(const char* text, std::uint32_t size);

// Bars as engineers write them ("4D25", "2D25+2D20", "4#8"; readBarDesignation, with # sizes
// of the units' table): their total area in the page's units, and in tbeam_answer() what
// they were read as ("4D25 = 1963.50 mm²"); or NaN, and in tbeam_answer() why the text is
// no designation.
TBEAM_EXPORT("tbeam_read_bars") double tbeam_read_bars(const char* text, std::uint32_t size);

// Input index (0 to 8, canonical order: bf, hf, bw, d', A's, d, As, fy, fc) of the next
// computation, in the page's units. 0 for an index out of range.
TBEAM_EXPORT("tbeam_set_input") std::int32_t tbeam_set_input(std::uint32_t index, double value);

// An option of the next computation, by name; 1 when the name and its value are known.
// "units": "si" or "us". "profile": "program", "aci318-19", "aci318-19-us", or "" for the
// units' own (the program's in SI, aci318-19-us in US units). "bottom", "top": bars as
// engineers write them, "" for none; bottom bars give As, d and dt, top bars A's and d', in
// place of the boxes, placed from h, cover and stirrup. "determinate": "yes" or "" (a
// cantilever, for the hogging As,min). "date": the date the calculation sheet names, as
// ISO 8601 text. The title block's fields, each named as
// its command-line option without the dashes: "project", "job", "member", "revision",
// "made-by", "made-date", "checked-by", "checked-date". Each stays until it is set again.
TBEAM_EXPORT("tbeam_set_option")
std::int32_t tbeam_set_option(const char* name, std::uint32_t nameSize, const char* value,
                              std::uint32_t valueSize);

// A number of the next computation by name, in the page's units, when given is 1; none when
// it is 0: "Mu", "MuNeg" (the factored sagging and hogging moments), and the bars' "h",
// "cover", "stirrup" and "spacing". 1 when the name is known.
TBEAM_EXPORT("tbeam_set_value")
std::int32_t tbeam_set_value(const char* name, std::uint32_t nameSize, std::int32_t given,
                             double value);

// The schedule of the CSV text, as tbeam-calc --csv reads it, with the options "units" and
// "profile" of the computations: 1 when its header could be used, and its results as
// tbeam-calc writes them, byte for byte, in tbeam_answer(); 0, and in tbeam_answer() why
// not. tbeam_schedule_summary() then answers the counts in one line
// ("212 beams: 209 OK, 3 NOT OK (worst utilisation 1.07 at B-14), 0 invalid").
TBEAM_EXPORT("tbeam_schedule") std::int32_t tbeam_schedule(const char* text, std::uint32_t size);
TBEAM_EXPORT("tbeam_schedule_summary") void tbeam_schedule_summary();

// Solves the section of the inputs and analyses it; the fields then describe it. Returns
// the status: 0 solved, 1 invalid input, 2 no convergence.
TBEAM_EXPORT("tbeam_run") std::int32_t tbeam_run();

enum TbeamFieldKind : std::int32_t {
  kTbeamAbsent = 0,   // no value for this computation (an unsolved section's Mn, say)
  kTbeamNumber = 1,   // a finite double
  kTbeamInteger = 2,  // a count, as a double
  kTbeamBoolean = 3,  // 0 or 1, as a double
  kTbeamText = 4      // UTF-8 text
};

TBEAM_EXPORT("tbeam_field_count") std::uint32_t tbeam_field_count();
// Its name, NUL-terminated, never changing; null for an index out of range.
TBEAM_EXPORT("tbeam_field_name") const char* tbeam_field_name(std::uint32_t index);
// Of the last computation; absent for an index out of range or before the first run.
TBEAM_EXPORT("tbeam_field_kind") std::int32_t tbeam_field_kind(std::uint32_t index);
TBEAM_EXPORT("tbeam_field_number") double tbeam_field_number(std::uint32_t index);
// A text field's UTF-8 bytes, valid until the next run; empty for any other kind.
TBEAM_EXPORT("tbeam_field_text") const char* tbeam_field_text(std::uint32_t index);
TBEAM_EXPORT("tbeam_field_text_size") std::uint32_t tbeam_field_text_size(std::uint32_t index);

}  // extern "C"
