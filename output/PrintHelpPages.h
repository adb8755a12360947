#pragma once

// A help page on paper: the page of the help window laid out on A4 sheets of the page
// model's size (2480 x 3437 units), with the program and the page's title at the top and
// "Seite i von n" at the bottom of every sheet, ready for the printer or a PDF file.

#include <QPicture>
#include <QString>

#include <memory>
#include <vector>

class QTextDocument;

// More sheets than this are not printed: no help page comes near it, so a page that does
// is broken and would only waste paper.
constexpr int MaxHelpPrintSheets = 40;

// The sheets of the document (which is not changed): at least one, at most
// MaxHelpPrintSheets. heading: the line above the text of every sheet.
std::vector<std::unique_ptr<QPicture>> HelpPrintSheets(const QTextDocument& page, const QString& heading);
