// Pictures for a person to look at: every layout's pages as <build>/gallery/print-<n>-<page>.png
// and the preview window in each fit mode as <build>/screenshots/print-fit<mode>.png.

#include "PrintContactLayouts.h"
#include "PrintTermLayouts.h"
#include "PrintTestSupport.h"
#include "PrintUnit.h"

#include <QApplication>

using namespace PrintTest;

namespace {

// Creates the folder before handing out the path, because saving an image does not create missing
// directories and would only return false.
QString OutPath(const QString& folder, const QString& name)
{
  const QString dir = TestBinaryDir() + QLatin1Char('/') + folder;
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Pages count from 1, so layout 3 with two pages gives print-3-1.png and print-3-2.png. The
// pictures are half the page's 2480 x 3437 units in each direction, with 1718.5 rounded up to
// 1719. A failed save is only an EXPECT, so the other pages are still written.
void SaveLayout(int index, const TPrintPages& pages)
{
  for (int i = 1; i <= pages.PagesCount(); ++i)
    EXPECT_TRUE(RenderPrintPage(pages.Page(i), QSize(1240, 1719))
                    .save(OutPath(QStringLiteral("gallery"), QStringLiteral("print-%1-%2").arg(index).arg(i))));
}

// Writes the appointments that both tests print: six made by hand, with umlauts, a line break,
// empty texts and a late start at 23:30, then thirty numbered ones on a single day.
void GalleryData()
{
  QList<TTerm> terms = {
      {"000001", "15.12.2026", "08:30", 30, QStringLiteral("Bäckerei Sonne, Ulm"), QStringLiteral("Brötchen für die Feier bestellen")},
      {"000002", "15.12.2026", "10:00", 90, QStringLiteral("Müller, Jörg, Köln"),
       QStringLiteral("Angebot besprechen\r\nUnterlagen mitbringen und die Änderungswünsche zur Größe der Räume durchgehen")},
      {"000003", "16.12.2026", "14:00", 60, QStringLiteral("Zahnarzt"), QString(), true},
      {"000004", "17.12.2026", "09:15", 45, QString(), QStringLiteral("Übergabe Projekt „Nordlicht“")},
      {"000005", "19.12.2026", "11:00", 120, QStringLiteral("Familie Weiß"), QStringLiteral("Weihnachtsmarkt")},
      {"000006", "20.12.2026", "23:30", 120, QStringLiteral("Nachtzug"), QString()},
  };
  // constData() gives a pointer into the byte array, so the arrays are kept in a static list that
  // outlives this call. Growing the list moves the QByteArray objects but not their characters, so
  // earlier pointers stay valid. A second call appends thirty more, and back() still picks the
  // newest.
  static QList<QByteArray> ids;
  // Gives 000100 to 000129, all on 18.12.2026 at 13:00. With the six above that makes 36
  // appointments, enough to push the term list onto a second page.
  for (int i = 0; i < 30; ++i) {
    ids.append(QByteArray::number(100 + i).rightJustified(6, '0'));
    terms.append({ids.back().constData(), "18.12.2026", "13:00", 30, QStringLiteral("Kunde %1").arg(i),
                  QStringLiteral("Rückruf wegen Rechnung Nr. %1").arg(4711 + i)});
  }
  WriteTerms(terms);
}

} // namespace

// Each layout gets its own page set with the first page already added, so nothing carries over
// from one layout to the next. Apart from the saves, only the term list has a check of its own;
// the rest is judged by eye.
TEST(PrintGallery, EveryLayout)
{
  TFakeServices fake;
  // The clock stands between the two appointments of 15.12.2026, after the one at 08:30 and before
  // the one at 10:00.
  fake.Clock.Set(QDate(2026, 12, 15), QTime(9, 0));
  GalleryData();
  {
    TPrintPages pages;
    pages.AddPrintPage();
    // The two entries name the appointments of the day being printed, each number followed by a
    // '#'.
    PrintTodayTerms(pages, {QStringLiteral("000001#"), QStringLiteral("000002#")}, QDate(2026, 12, 15));
    SaveLayout(1, pages);
  }
  {
    TPrintPages pages;
    pages.AddPrintPage();
    // 15.12.2026 is a Tuesday, so the date passed is not the first day of its week. The test
    // appointments, from the 15th to Sunday the 20th, all lie in that one calendar week.
    PrintWeekPlan(pages, QDate(2026, 12, 15));
    SaveLayout(2, pages);
  }
  {
    TPrintPages pages;
    pages.AddPrintPage();
    // The range spans nearly the whole month, so the dates of all 36 appointments lie inside it.
    PrintTermList(pages, QDateTime(QDate(2026, 12, 1), QTime(6, 0)), QDateTime(QDate(2026, 12, 31), QTime(18, 0)), {});
    // Guards the test data: with fewer appointments the list could fit on one page and the picture
    // would no longer show a page break.
    EXPECT_GE(pages.PagesCount(), 2);
    SaveLayout(3, pages);
  }
  // Stands outside the blocks because the contact sheet and the meetings list below both print
  // this contact.
  TContactData c;
  c.IDNr = QStringLiteral("000042");
  c.Activ = true;
  c.Category = QStringLiteral("Kunde");
  c.Priority = QStringLiteral("Hoch");
  c.Salut = QStringLiteral("Herr");
  c.Title = QStringLiteral("Dr.");
  c.Salutation = QStringLiteral("Sehr geehrter Herr Dr. Müller,");
  c.FirstName = QStringLiteral("Jörg");
  c.LastName = QStringLiteral("Müller");
  c.Street = QStringLiteral("Domstraße 12");
  c.PLZ = QStringLiteral("50667");
  c.Place = QStringLiteral("Köln");
  c.State = QStringLiteral("Nordrhein-Westfalen");
  c.Country = QStringLiteral("Deutschland");
  c.BirthDate = QStringLiteral("14.03.1961");
  // Names and numbers belong together by position, so both lists keep the same two gaps: the fifth
  // name, Fax, goes with the fifth number. An entry taken out of one list must go from the other
  // too.
  c.TelNames = {QStringLiteral("Telefon"), QStringLiteral("Mobil"), {}, {}, QStringLiteral("Fax")};
  c.TelNumbers = {QStringLiteral("0221 123456"), QStringLiteral("0171 9876543"), {}, {}, QStringLiteral("0221 123457")};
  c.EMail = QStringLiteral("j.mueller@example.org");
  c.Website = QStringLiteral("www.example.org");
  c.BankHolder = QStringLiteral("Jörg Müller");
  c.BankName = QStringLiteral("Sparkasse Köln");
  c.BankIBAN = QStringLiteral("DE02 3705 0198 0000 1234 56");
  c.BankBIC = QStringLiteral("COLSDE33XXX");
  c.Description = QStringLiteral("Bevorzugt Termine am Vormittag. Rückfragen bitte per E-Mail.");
  // These values line up with the labels passed to PrintContactSheet: K-4711 with Kundennummer, a
  // gap, then Gold with Status.
  c.SelfDef = {QStringLiteral("K-4711"), {}, QStringLiteral("Gold")};
  c.Create = QStringLiteral("01.02.2020");
  c.Update = QStringLiteral("15.12.2026");
  {
    TPrintPages pages;
    pages.AddPrintPage();
    // A new QImage has undefined pixels, so it is filled with one colour before it is printed.
    QImage photo(125, 125, QImage::Format_RGB32);
    photo.fill(QColor(0x9c, 0xb8, 0xd8));
    PrintContactSheet(pages, c, QStringLiteral("Eigene Felder"),
                      {QStringLiteral("Kundennummer:"), {}, QStringLiteral("Status:"), {}, {}}, photo);
    SaveLayout(4, pages);
  }
  {
    TPrintRowList rows;
    // The types hold an umlaut and are read as UTF-8 below, while the ways are plain ASCII and
    // read as Latin-1. An umlaut added to the ways would come out garbled.
    const char* types[] = {"Telefonat", "Brief", "Besprechung vor Ort mit der Geschäftsleitung", "E-Mail"};
    const char* ways[] = {"Eingang", "Ausgang", "Unbekannt", "Eingang"};
    // Types and ways repeat every four rows, and every third row takes the long text with a line
    // break. For i = 3 the row reads 04.11.2026, 10:15, E-Mail, Eingang and the long text.
    for (int i = 0; i < 12; ++i)
      rows.Rows.append({QStringLiteral("%1.11.2026").arg(i + 1, 2, 10, QLatin1Char('0')),
                        {QStringLiteral("10:%1").arg(i * 5, 2, 10, QLatin1Char('0')), QString::fromUtf8(types[i % 4]),
                         QString::fromLatin1(ways[i % 4]), QStringLiteral("Anna Schäfer"),
                         i % 3 ? QStringLiteral("Rückruf vereinbart") : QStringLiteral("Angebot über die neue Küche\r\nmit Lieferung im Januar besprochen; Preis wie im Vorjahr")},
                        false});
    TPrintPages pages;
    pages.AddPrintPage();
    PrintMeetings(pages, c, rows, false, {});
    SaveLayout(5, pages);
  }
  {
    // The second field carries two values joined by '#', such as Dringend and 100 %. Measured
    // against the 15.12.2026 passed below, the dates in the third field lie before, on and after
    // that day, and one is empty.
    TPrintRowList rows({{QStringLiteral("000001"), {QStringLiteral("Steuererklärung abgeben"), QStringLiteral("Dringend#100 %"), QStringLiteral("01.12.2026"), QStringLiteral("05.12.2026")}, false},
                        {QStringLiteral("000002"), {QStringLiteral("Angebot für Müller schreiben"), QStringLiteral("Dringend#50 %"), QStringLiteral("15.12.2026"), {}}, false},
                        {QStringLiteral("000003"), {QStringLiteral("Winterreifen aufziehen"), QStringLiteral("Dringend#0 %"), QStringLiteral("20.12.2026"), {}}, false},
                        {QStringLiteral("000004"), {QStringLiteral("Garten winterfest machen"), QStringLiteral("Normal#75 %"), QStringLiteral("30.11.2026"), {}}, false},
                        {QStringLiteral("000005"), {QStringLiteral("Fotos sortieren"), QStringLiteral("Normal#100 %"), {}, QStringLiteral("10.12.2026")}, false}});
    TPrintPages pages;
    pages.AddPrintPage();
    PrintTasks(pages, rows, false, QDate(2026, 12, 15), {});
    SaveLayout(6, pages);
  }
}

TEST(PrintGallery, ThePreviewInEachFitMode)
{
  TFakeServices fake;
  fake.Clock.Set(QDate(2026, 12, 15), QTime(9, 0));
  GalleryData();
  // The same range as for layout 3 above, set before the form exists.
  PrintTermsFrom = QDateTime(QDate(2026, 12, 1), QTime(6, 0));
  PrintTermsTo = QDateTime(QDate(2026, 12, 31), QTime(18, 0));
  TFormPrint form;
  form.PrintIndex = 3;
  form.PrintTitle = QStringLiteral("Termine drucken");
  form.show();
  // Lets the pending show and paint events run before the first fit mode is applied.
  QApplication::processEvents();
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    form.FitPage(mode);
    // Calls the timer's handler directly, so the test need not wait for the timer to fire. The
    // events it leaves behind are then processed before the window is grabbed.
    form.Timer1Timer();
    QApplication::processEvents();
    // Under Xvfb the same case leaves its pictures beside the offscreen ones.
    const QString suffix = qEnvironmentVariable("MARLEVIO_SCREENSHOT_SUFFIX");
    EXPECT_TRUE(form.grab().save(
        OutPath(QStringLiteral("screenshots"), QStringLiteral("print-fit%1%2").arg(mode).arg(suffix))));
  }
}
