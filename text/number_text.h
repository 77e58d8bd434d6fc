#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Numbers in and out of tbeam-calc's texts, whatever the locale. What is written reads
// back as the same double; what is read is taken only when the whole field is a number.
namespace tbeam {

enum class NumberProblem { None, Empty, NotANumber, OutOfRange };

struct NumberRead {
  double value = 0;  // meaningful only when problem is None
  NumberProblem problem = NumberProblem::None;
};

// Blanks (spaces, tabs) around the number are allowed; inside it nothing but an optional
// sign, digits with at most one period and at least one digit, and an optional exponent
// (e or E, an optional sign, digits). So "27,5", "1e", "inf", "0x10" and "12 5" are not
// numbers. A value beyond a double's range, or so small it would round to zero or lose
// all precision, is out of range rather than silently an infinity or a zero.
NumberRead readNumber(std::string_view field);

// "is empty", "is not a number" or "is out of range"; "" for None.
const char* numberProblemText(NumberProblem problem);

// Room that writeNumber needs at first: the longest text is 24 characters, and the writer
// stores whole words, so it may change any of these bytes after the end it returns.
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes the shortest text that reads back as exactly value at first and returns the end:
// a whole number below 2^53 in plain digits (100000, never 1e+05), anything else as
// std::to_chars without a precision writes it (fixed notation unless scientific is strictly
// shorter; of the shortest, the nearest). The defaults file and tbeam-calc both write their
// numbers with it.
char* writeNumber(char* first, double value);

// A count in plain digits: line and column numbers, rows.
std::string decimalText(std::uint64_t n);

}  // namespace tbeam
