#include "PrintHelpPages.h"

#include "PrintPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPen>
#include <QTextDocument>

#include <algorithm>

namespace {

// In page units (300 dpi): 2 cm at the sides, room for the heading above and the page
// number below the text.
constexpr int SideMargin = 236;
constexpr int TopMargin = 300;
constexpr int BottomMargin = 300;
constexpr int HeadingY = 130;
constexpr int HeadingHeight = 80;
constexpr int PageNumberY = PrintPageHeight - 200;

} // namespace

std::vector<std::unique_ptr<QPicture>> HelpPrintSheets(const QTextDocument& page, const QString& heading)
{
  // The text is laid out in the resolution of the recordings and drawn scaled to page
  // units, so its point sizes come out on paper as they are meant.
  QPicture metrics;
  const double toUnits = 300.0 / metrics.logicalDpiX();
  const QSizeF body((PrintPageWidth - 2 * SideMargin) / toUnits,
                    (PrintPageHeight - TopMargin - BottomMargin) / toUnits);

  const std::unique_ptr<QTextDocument> doc(page.clone());
  doc->documentLayout()->setPaintDevice(&metrics);
  doc->setPageSize(body);
  const int count = std::clamp(doc->pageCount(), 1, MaxHelpPrintSheets);

  QAbstractTextDocumentLayout::PaintContext context;
  // Paper is white whatever the desktop's colours are.
  context.palette.setColor(QPalette::Text, Qt::black);
  context.palette.setColor(QPalette::Link, QColor(0x1a, 0x4e, 0x8a));

  std::vector<std::unique_ptr<QPicture>> sheets;
  for (int i = 0; i < count; ++i) {
    auto sheet = std::make_unique<QPicture>();
    sheet->setBoundingRect(QRect(0, 0, PrintPageWidth, PrintPageHeight));
    QPainter p(sheet.get());
    p.fillRect(QRect(0, 0, PrintPageWidth, PrintPageHeight), Qt::white);
    p.setPen(Qt::black);
    p.setFont(PrintFont(42));
    p.drawText(QRect(SideMargin, HeadingY, PrintPageWidth - 2 * SideMargin, HeadingHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading);
    p.drawText(QRect(SideMargin, PageNumberY, PrintPageWidth - 2 * SideMargin, HeadingHeight), Qt::AlignCenter,
               QStringLiteral("Seite %1 von %2").arg(i + 1).arg(count));
    p.setPen(QPen(QColor(PrintColors::Grey), 3));
    p.drawLine(SideMargin, HeadingY + HeadingHeight + 20, PrintPageWidth - SideMargin, HeadingY + HeadingHeight + 20);

    p.translate(SideMargin, TopMargin);
    p.scale(toUnits, toUnits);
    p.translate(0, -i * body.height());
    context.clip = QRectF(QPointF(0, i * body.height()), body);
    p.setClipRect(context.clip);
    doc->documentLayout()->draw(&p, context);
    p.end();
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}
