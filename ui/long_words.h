#pragma once

class QTextDocument;

namespace tbeam {

// U+200B: a place where a line may break, shown as nothing.
inline constexpr char16_t kBreakOpportunity = 0x200B;

// Lets each word of document too long for any line (a folder's path in a note, a project
// written with underscores) break between its characters, so that it wraps at the column's
// edge instead of running past it or widening its table beyond the page. Words of the
// program's own (numbers, units, formulas) are far shorter and keep their breaks.
void letLongWordsBreak(QTextDocument& document);

}  // namespace tbeam
