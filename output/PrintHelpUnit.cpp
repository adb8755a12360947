/*
 * Prints the shown help page: the printer choice comes first, so Cancel costs no layout, then the
 * sheets are made and sent under a cleaned job title.
 */
#include "PrintHelpUnit.h"

#include "PrintHelpPages.h"
#include "PrinterChangeUnit.h"

#include <QCoreApplication>
#include <QPicture>
#include <QRegularExpression>
#include <QTextDocument>

QString HelpPrintJobTitle(const QString& title)
{
  QString name = title.simplified();
  // "A/B: C" becomes "A-B- C"; a blank title leaves just "Hilfe".
  name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
  return name.isEmpty() ? QStringLiteral("Hilfe") : QStringLiteral("Hilfe - ") + name;
}

bool PrintHelpPage(QWidget* parent, const QTextDocument& page, const QString& title)
{
  if (!ChoosePrinter(parent))
    return false;
  const QString program = QCoreApplication::applicationName();
  const auto sheets = HelpPrintSheets(page, (program.isEmpty() ? QString() : program + QStringLiteral(" - "))
                                                + QStringLiteral("Hilfe: ") + title.simplified());
  // Borrowed pointers: sheets owns the pictures and must outlive the print call.
  std::vector<const QPicture*> list;
  for (const auto& sheet : sheets)
    list.push_back(sheet.get());
  return PrintPagesOnChosenPrinter(parent, list, HelpPrintJobTitle(title));
}
