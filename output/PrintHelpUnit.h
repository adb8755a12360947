#pragma once

// "Drucken" of the help window: the shown page on the printer the user chooses, or into a
// PDF file, through the same printer choice as every other print of the programs.

#include <QString>

class QTextDocument;
class QWidget;

// The printer choice, then the page's sheets on the chosen printer (or the PDF file).
// title: the page's title, in the heading of every sheet and in the job's name. False on
// Cancel and when nothing could be printed (the reason has been shown then).
bool PrintHelpPage(QWidget* parent, const QTextDocument& page, const QString& title);

// The job's name: "Hilfe - <title>", without characters that a file name cannot carry
// (the PDF file is offered under this name).
QString HelpPrintJobTitle(const QString& title);
