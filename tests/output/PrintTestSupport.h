#pragma once
// Shared steps of the print tests: a data folder with appointments, contacts and photos
// written through the record layer, and the recorded texts of a built page.

#include "FakeServices.h"
#include "FuncUnit.h"
#include "PrintPages.h"
#include "PrintRecorder.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFontMetrics>
#include <QPicture>

#include <gtest/gtest.h>

namespace PrintTest {

inline QString DataFolder() { return TestHome() + QStringLiteral("/Documents/Marlevio/Daten/"); }

// An empty data folder with empty data files.
inline void FreshDataFolder()
{
  QDir(DataFolder()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(DataFolder()));
  SetDataFolder(DataFolder());
  CreateMissingDataFiles();
}

struct TTerm {
  const char* Id;
  const char* Date;
  const char* Time;
  int Period;
  QString Contact;
  QString Note;
  bool Done = false;
};

inline TTermData MakeTerm(const TTerm& t)
{
  TTermData d;
  d.Termin_ID = QString::fromLatin1(t.Id);
  d.Termin_Date = QString::fromLatin1(t.Date);
  d.Termin_Time = QString::fromLatin1(t.Time);
  d.Period = t.Period;
  d.Contact = t.Contact;
  d.Description = t.Note;
  d.Stamp = t.Done;
  return d;
}

// The appointment file holds exactly these records, in this order.
inline void WriteTerms(const QList<TTerm>& terms)
{
  FreshDataFolder();
  QList<TTermData> records;
  for (const TTerm& t : terms)
    records.append(MakeTerm(t));
  if (!records.isEmpty())
    AppendTerms(records);
}

inline TPageRecording Recorded(const TPrintPages& pages, int index) { return RecordPage(pages.Page(index)); }

// Height of one line ("X") in the layouts' font, as the page device measures a text block.
inline int LineHeight(int pixelSize, bool bold = false)
{
  QPicture device;
  return QFontMetrics(PrintFont(pixelSize, bold), &device)
      .boundingRect(QRect(0, 0, 2000, 100), Qt::TextWordWrap, QStringLiteral("X"))
      .height();
}

inline int TextWidthOf(const QString& text, int pixelSize, bool bold = false)
{
  QPicture device;
  return QFontMetrics(PrintFont(pixelSize, bold), &device).horizontalAdvance(text);
}

} // namespace PrintTest
