#pragma once

// The contact exports: the current contact as a text page or a Word document, every
// record of the contacts file as XML or CSV, and the rows of the contact list as a Word
// table or an Excel sheet. Word and Excel files are written here (WordprocessingML and
// SpreadsheetML), never through another program; showing a finished file is the desktop's
// job (Services().Shell). Every target is written whole to a temporary name beside it and
// renamed over the old file, so a failed export leaves the old file as it was.
//
// The builders (...Lines, ...Bytes, Write...) are pure; the Export... routines add the
// cursor, the progress window hook and the questions of the main window's commands.

#include "RecordTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// One row of the contact list as the list exports read it, in the list's shown order.
struct TListExportRow {
  QString IDNr;
  QString Firma;
  QString LastName;
  QString FirstName;
  QString Place; // PLZ + " " + Place
  QString Street;
  QString Phone; // the first phone number
};

// The captions of the user-defined fields: the block title and the five names.
struct TSelfDefCaptions {
  QString Caption;
  std::array<QString, 5> Names;
};
TSelfDefCaptions CurrentSelfDefCaptions(); // SelfDefCaption and SelfDefNames

// --- Builders -------------------------------------------------------------------------

// The lines of the text page (without line ends; the memo is one item with its own breaks).
QStringList ContactTextLines(const TContactData& c, const TSelfDefCaptions& names);
// Lines joined and ended by CR LF, in Windows-1252.
QByteArray CrLfWin1252(const QStringList& lines);
// The XML file as bytes: ISO-8859-1 as its prolog says, characters outside it as numeric
// references, "&", "<", ">" as entities, control characters but TAB, CR, LF dropped.
QByteArray ContactsXmlBytes(const QList<TContactData>& contacts, const TSelfDefCaptions& names);
// The CSV file in Windows-1252; a quote inside a value is doubled.
QByteArray ContactsCsvBytes(const QList<TContactData>& contacts);

// The five columns of the list exports: header, Word width in points, Excel width.
struct TListExportColumn {
  const char* Header;
  int WordPoints;
  int ExcelWidth;
};
extern const std::array<TListExportColumn, 5> ListExportColumns;
// A row's five values: ID, name (the trimmed company, else "LastName, FirstName", the
// comma only between two names), place, street, phone.
QStringList ListExportValues(const TListExportRow& row);

// Progress of the list exports: called with the row index before each row.
using TExportProgress = std::function<void(int position)>;

// A .docx document with the title and the table of the rows.
QByteArray ContactListDocxBytes(const QList<TListExportRow>& rows, const TExportProgress& progress = {});
// A .docx document of the current contact's paragraphs.
QByteArray ContactDocxBytes(const TContactData& c, const TSelfDefCaptions& names);
// A .xlsx workbook with the sheet of the rows. Throws Exception when the library fails.
QByteArray ContactListXlsxBytes(const QList<TListExportRow>& rows, const TExportProgress& progress = {});

// Writes bytes to fileName through a temporary name and a rename in the folder its one
// walk reached (TSafeSave: another user's link on the way refused); throws EFCreateError
// with the German reason, the old file unchanged. An export folder is no data folder: no
// lock, no redo record settled, no sweep.
void WriteExportFile(const QString& fileName, const QByteArray& bytes);

// --- The routines of the main window's export commands --------------------------------

// The hooks the main window gives for the progress window; the routines work without.
struct TExportProgressWindow {
  std::function<void(const QString& caption, int max)> Show;
  std::function<void(int position)> Step;
  std::function<void()> Hide;
};
void SetExportProgressWindow(const TExportProgressWindow& window);

void ExportContactToText(const QString& FileName);
void ExportContactsToXml(const QString& FileName);
void ExportContactsToCsv(const QString& FileName);
// The current contact's document in the documents area's "Kontakte" folder (an existing
// one only after the overwrite question), then opened.
void ExportContactToWord();
void ExportContactListToWord(const QString& FileName, const QList<TListExportRow>& rows);
void ExportContactListToExcel(const QString& FileName, const QList<TListExportRow>& rows);

// Where ExportContactToWord writes: DocDir + "Kontakte/ID <IDNr> - <name>.docx".
QString ContactDocumentPath(const TContactData& contact);
