#include "ui/calculation_document.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "defaults/file_replacement.h"
#include "report/calculation_sheet.h"
#include "report/sheet_html.h"
#include "ui/calculation_diagrams.h"
#include "ui/long_words.h"

namespace tbeam {

namespace {

constexpr int kFiguresObjectType = QTextFormat::UserObject + 1;
// The document is laid out at 96 units to the inch and painted scaled to the device.
constexpr double kLayoutDpi = 96;

QString qText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Draws the figures where the document holds their object, as wide as the text.
class FiguresObject : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  FiguresObject(Calculation calculation, QObject* parent)
      : QObject(parent), calculation_(std::move(calculation)) {}

  QSizeF intrinsicSize(QTextDocument* document, int /*position*/,
                       const QTextFormat& /*format*/) override {
    const double page =
        document->pageSize().width() > 0 ? document->pageSize().width() : document->textWidth();
    // Room for the root frame's margins and the rounding of the line's width.
    const double width =
        page > 0 ? page - 2 * document->documentMargin() - 2 : calculationFiguresSize().width();
    return {width, calculationFiguresHeight(calculation_, width, kPaperLabelPixelSize)};
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* /*document*/,
                  int /*position*/, const QTextFormat& /*format*/) override {
    drawCalculationFigures(*painter, rect, calculation_, kPaperLabelPixelSize);
  }

 private:
  Calculation calculation_;
};

void insertFigures(QTextDocument& document, const Calculation& calculation) {
  QTextCursor marker = document.find(qText(std::string(kFiguresMarker)));
  if (marker.isNull()) {
    return;
  }
  auto* figures = new FiguresObject(calculation, &document);
  document.documentLayout()->registerHandler(kFiguresObjectType, figures);
  QTextCharFormat format;
  format.setObjectType(kFiguresObjectType);
  marker.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QFont sheetFont(double points) {
  // Pixels at the layout's 96 to the inch: the painter is scaled to the device.
  return calculationFont(static_cast<int>(std::lround(points * kLayoutDpi / 72)));
}

// Paper is white and ink is black, whatever the desktop's theme.
QPalette paperPalette() {
  QPalette palette;
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Window, Qt::white);
  return palette;
}

void paintPage(QPainter& painter, QTextDocument& document, int page, const QSizeF& body) {
  painter.save();
  painter.translate(0, -page * body.height());
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(QPointF(0, page * body.height()), body);
  context.palette = paperPalette();
  painter.setClipRect(context.clip);
  document.documentLayout()->draw(&painter, context);
  painter.restore();
}

// Under a rule: the title block's line (project, job, member, revision, who made and checked
// it, the profile and units), then the stamp and the page number.
void paintFooter(QPainter& painter, const QRectF& place, int page, int pages,
                 const SheetStamp& stamp, const std::string& titleLine) {
  painter.save();
  painter.setFont(sheetFont(7.5));
  painter.setPen(Qt::black);
  painter.drawLine(QLineF(place.topLeft(), place.topRight()));
  const QFontMetricsF metrics(painter.font());
  const QRectF titlePlace = place.adjusted(0, metrics.height() * 0.3, 0, 0);
  painter.drawText(titlePlace, Qt::AlignLeft | Qt::AlignTop,
                   metrics.elidedText(qText(titleLine), Qt::ElideRight, place.width()));
  const QString left =
      qText(stamp.program + " " + stamp.version + " · calculation sheet · " + stamp.date);
  painter.drawText(place, Qt::AlignLeft | Qt::AlignBottom, left);
  painter.drawText(place, Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("page %1 of %2").arg(page + 1).arg(pages));
  painter.restore();
}

// --- Keeping things together across pages

int pageOf(double y, double pageHeight) {
  return static_cast<int>(std::floor(y / pageHeight));
}

// A block or a table of the sheet's body: where it starts, and where the first of it that
// must not stand alone ends (a step's working, or a block's first lines; a table's header
// with its first row).
struct Piece {
  QTextBlock block;
  QTextTable* table = nullptr;
  double top = 0;
  double firstBottom = 0;
  // A heading, or the short paragraph that opens a part under its heading ("Depths below
  // the top fibre…" before the figures): it stays on the page of the piece after it.
  bool keepWithNext = false;
};

// A paragraph of this many lines or fewer right after a part's heading introduces what
// follows it.
constexpr int kIntroductionLines = 2;
constexpr int kPartHeadingLevel = 2;
constexpr int kStepHeadingLevel = 3;
// A step's working of this many lines or fewer is kept whole on the page of its heading, so
// that a checker reads it in one place; a longer one keeps at least two lines with it.
constexpr int kStepLinesKeptWhole = 14;
constexpr int kLinesKeptWithHeading = 2;

// Where the part of block that must stand on the page of the heading before it ends: the
// whole of a short step's working, else its first two lines.
double keptBottom(QAbstractTextDocumentLayout& layout, const QTextBlock& block, bool stepWorking) {
  const QRectF box = layout.blockBoundingRect(block);
  const QTextLayout* lines = block.layout();
  const int count = lines != nullptr ? lines->lineCount() : 0;
  if (count == 0) {
    return box.bottom();
  }
  // By its lines, not its box: a line that would cross a page's foot is moved on to the next
  // page inside a box that stays where it was.
  const int kept =
      stepWorking && count <= kStepLinesKeptWhole ? count : std::min(count, kLinesKeptWithHeading);
  return box.top() + lines->lineAt(kept - 1).rect().bottom();
}

bool followsHeadingOfLevel(const std::vector<Piece>& before, int level) {
  return !before.empty() && before.back().table == nullptr &&
         before.back().block.blockFormat().headingLevel() == level;
}

bool introducesAPart(const QTextBlock& block, const std::vector<Piece>& before) {
  return followsHeadingOfLevel(before, kPartHeadingLevel) && block.layout() != nullptr &&
         block.layout()->lineCount() <= kIntroductionLines;
}

std::vector<Piece> piecesOf(QTextDocument& document) {
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  std::vector<Piece> pieces;
  for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
    if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
      const int row = std::min(1, table->rows() - 1);
      const QTextBlock last = table->cellAt(row, 0).lastCursorPosition().block();
      pieces.push_back({{},
                        table,
                        layout.frameBoundingRect(table).top(),
                        layout.blockBoundingRect(last).bottom(),
                        false});
    } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
      const bool keep = block.blockFormat().headingLevel() > 0 || introducesAPart(block, pieces);
      const bool stepWorking = followsHeadingOfLevel(pieces, kStepHeadingLevel);
      pieces.push_back({block, nullptr, layout.blockBoundingRect(block).top(),
                        keptBottom(layout, block, stepWorking), keep});
    }
  }
  return pieces;
}

// Starts piece on a new page; false when it does already.
bool breakBefore(const Piece& piece) {
  if (piece.table != nullptr) {
    QTextTableFormat format = piece.table->format();
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
      return false;
    }
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    piece.table->setFormat(format);
    return true;
  }
  QTextBlockFormat format = piece.block.blockFormat();
  if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
    return false;
  }
  format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
  QTextCursor(piece.block).setBlockFormat(format);
  return true;
}

// The first piece that ends a page without what must follow it there: a heading (or a part's
// opening paragraph) whose next piece starts on a later page, or a table whose first row
// does. It moves on to the next page with the pieces over it on its page that are to stay
// with it, "4 Steps" with "4.1 Neutral axis"; that is one step.
bool moveOneLonePiece(QTextDocument& document, double pageHeight) {
  const std::vector<Piece> pieces = piecesOf(document);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    const int page = pageOf(piece.top, pageHeight);
    const bool loneHeading = piece.keepWithNext && i + 1 < pieces.size() &&
                             pageOf(pieces[i + 1].firstBottom, pageHeight) != page;
    const bool loneHeader = piece.table != nullptr && pageOf(piece.firstBottom, pageHeight) != page;
    if (!loneHeading && !loneHeader) {
      continue;
    }
    std::size_t first = i;
    while (first > 0 && pieces[first - 1].keepWithNext &&
           pageOf(pieces[first - 1].top, pageHeight) == page) {
      --first;
    }
    if (breakBefore(pieces[first])) {
      return true;
    }
  }
  return false;
}

}  // namespace

SheetStamp sheetStampNow() {
  return {"tbeam", TBEAM_VERSION, QDate::currentDate().toString(Qt::ISODate).toStdString(), {}};
}

std::unique_ptr<QTextDocument> sheetDocument(const Calculation& calculation,
                                             const SheetStamp& stamp) {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(sheetFont(9));
  QTextOption option = document->defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);  // a word too long for its line is never cut
  document->setDefaultTextOption(option);
  document->setDefaultStyleSheet(
      QStringLiteral("h1 { font-size: 15pt; } h2 { font-size: 11.5pt; margin-top: 10px; } "
                     "h3 { font-size: 9pt; margin-top: 6px; margin-bottom: 2px; } "
                     "p { margin-top: 2px; margin-bottom: 2px; }"));
  document->setHtml(qText(sheetHtml(calculationSheet(calculation), &stamp, SheetFigures::Marked)));
  letLongWordsBreak(*document);
  insertFigures(*document, calculation);
  return document;
}

void paginateSheet(QTextDocument& document, const QSizeF& page) {
  document.setPageSize(page);
  // Each step moves one piece down, so there are never more steps than pieces.
  for (int step = 0; step < document.blockCount() && moveOneLonePiece(document, page.height());
       ++step) {
  }
}

bool paintSheet(QPagedPaintDevice& device, const Calculation& calculation,
                const SheetStamp& stamp) {
  const std::unique_ptr<QTextDocument> document = sheetDocument(calculation, stamp);
  QPainter painter;
  if (!painter.begin(&device)) {
    return false;
  }
  const double toDevice = device.logicalDpiX() / kLayoutDpi;
  painter.scale(toDevice, device.logicalDpiY() / kLayoutDpi);
  const QSizeF page(device.width() / toDevice, device.height() * kLayoutDpi / device.logicalDpiY());
  const double footerHeight = QFontMetricsF(sheetFont(7.5)).height() * 2.5;
  const std::string titleLine = calculationSheet(calculation).titleLine;
  const QSizeF body(page.width(), page.height() - footerHeight);
  paginateSheet(*document, body);
  const int pages = document->pageCount();
  for (int i = 0; i < pages; ++i) {
    if (i > 0 && !device.newPage()) {
      return false;
    }
    paintPage(painter, *document, i, body);
    paintFooter(painter, QRectF(QPointF(0, body.height()), QSizeF(page.width(), footerHeight)), i,
                pages, stamp, titleLine);
  }
  return painter.end();
}

SheetSaveResult writePaintedPdf(const QString& path, const PdfPainter& paint,
                                const SheetStamp& stamp,
                                const std::filesystem::path& defaultsFile) {
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
    return {false, QStringLiteral("a calculation sheet is saved only under a name ending in .pdf")};
  }
  // Painted into memory first: only a whole sheet ever reaches the file, and the file is
  // written by the one replacement that never follows a link planted at its name.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  bool painted = false;
  {
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Calculation sheet: T beam with double rebar"));
    writer.setCreator(qText(stamp.program + " " + stamp.version));
    painted = paint(writer);
  }
  if (!painted) {
    return {false, QStringLiteral("the PDF could not be drawn")};
  }
  const QByteArray& bytes = pdf.data();
  const ReplaceResult saved =
      replaceFile(QFile::encodeName(path).toStdString(),
                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                  {LinkRule::ReplaceLink, defaultsFile});
  return {saved.ok, qText(saved.message)};
}

SheetSaveResult writeSheetPdf(const QString& path, const Calculation& calculation,
                              const SheetStamp& stamp, const std::filesystem::path& defaultsFile) {
  return writePaintedPdf(
      path, [&](QPagedPaintDevice& device) { return paintSheet(device, calculation, stamp); },
      stamp, defaultsFile);
}

}  // namespace tbeam

#include "calculation_document.moc"
