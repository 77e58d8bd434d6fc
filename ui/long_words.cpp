#include "ui/long_words.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace tbeam {

namespace {

// Longer than the longest word the sheet itself writes (a number with its unit and all its
// decimals, 39370078740.157485961914), shorter than a line of a table's narrowest column.
constexpr int kLongestWord = 28;

bool endsWord(QChar c) {
  return c.isSpace() && c != QChar::Nbsp;
}

// The places inside the long words of text where a break may go: between its characters.
std::vector<int> breaksIn(const QString& text) {
  std::vector<int> breaks;
  int start = 0;
  for (int i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !endsWord(text[i])) {
      continue;
    }
    if (i - start > kLongestWord) {
      const QString word = text.mid(start, i - start);
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
      for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < word.size();
           at = graphemes.toNextBoundary()) {
        breaks.push_back(start + static_cast<int>(at));
      }
    }
    start = i + 1;
  }
  return breaks;
}

}  // namespace

void letLongWordsBreak(QTextDocument& document) {
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const std::vector<int> breaks = breaksIn(block.text());
    // From the end, so that each place is still where it was found.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
      cursor.setPosition(block.position() + *it);
      cursor.insertText(QString(QChar(kBreakOpportunity)));
    }
  }
  cursor.endEditBlock();
}

}  // namespace tbeam
