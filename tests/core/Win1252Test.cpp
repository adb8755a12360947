#include "Win1252.h"
#include "RecordTypes.h"

#include "TextFileCases.h"

#include <gtest/gtest.h>

TEST(Win1252, CharactersOfTheHighBlockAndUnmappableOnes)
{
  struct { char32_t cp; unsigned char byte; } rows[] = {
      {U'A', 0x41},      {U'€', 0x80},      {U'‚', 0x82},      {U'„', 0x84},
      {U'…', 0x85},      {U'‰', 0x89},      {U'Š', 0x8A},      {U'Œ', 0x8C},
      {U'Ž', 0x8E},      {U'‘', 0x91},      {U'“', 0x93},      {U'”', 0x94},
      {U'•', 0x95},      {U'–', 0x96},      {U'—', 0x97},      {U'™', 0x99},
      {U'ž', 0x9E},      {U'Ÿ', 0x9F},      {U'\u00A0', 0xA0}, {U'ä', 0xE4},
      {U'ß', 0xDF},      {U'ÿ', 0xFF},      {U'→', '?'},       {U'Ā', '?'},
      {U'\u0080', '?'},  // the C1 control that Latin-1 would put at 0x80
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.cp));
    EXPECT_EQ(Win1252Byte(row.cp), row.byte);
  }
}

TEST(Win1252, EveryByteReadsAndWritesBackUnchanged)
{
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  const QString text = FromWin1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToWin1252(text), all);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x81], QChar(0x81)); // undefined bytes keep their number
}

TEST(Win1252, CharacterOutsideTheBmpIsOneQuestionMark)
{
  EXPECT_EQ(ToWin1252(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
}

// What a file cannot hold becomes the nearest letter it can, counted; what it can hold,
// decomposed input included, stays as it is.
TEST(Win1252, FittingReplacesWhatTheCodePageLacksByTheNearestAndCountsIt)
{
  struct {
    const char* in;
    const char* out;
    int replaced;
  } rows[] = {
      {"Łukasz Wróbel", "Lukasz Wróbel", 1},   // no decomposition: the table
      {"Győr, Erdős", "Györ, Erdös", 2},        // double acute as the umlaut
      {"Dvořák, Ştefan, Ăsa", "Dvorák, Stefan, Asa", 3}, // the base letter of the decomposition
      {"e\u0301te\u0301", "été", 0},            // decomposed, composed first: nothing lost
      {"q\u0301", "q", 1},                      // an accent no letter here carries is dropped
      {"ﬁnal", "final", 1},                     // compatibility form
      {"a\U0001F600b", "a?b", 1},               // nothing near: "?", one per character
      {"Straße 5 – „x“ € ?", "Straße 5 – „x“ € ?", 0},
      {"10\u2212""2", "10-2", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    TWin1252Fit fit;
    const QString out = FitToWin1252(QString::fromUtf8(row.in), &fit);
    EXPECT_EQ(out, QString::fromUtf8(row.out));
    EXPECT_EQ(fit.Replaced, row.replaced);
    EXPECT_EQ(FromWin1252(ToWin1252(out)), out); // what is stored reads back as fitted
  }
}

TEST(Win1252, TheNoticeCountsAndShowsTheFirstReplacements)
{
  TWin1252Fit none;
  EXPECT_TRUE(Win1252FitNotice(none, TFitPlace::Contacts).isEmpty());
  TWin1252Fit one;
  FitToWin1252(u"Łukasz", &one);
  EXPECT_EQ(Win1252FitNotice(one, TFitPlace::Contacts),
            QString::fromUtf8("In den Kontakten kann ein Zeichen nicht gespeichert werden; es wurde durch das "
                              "ähnlichste ersetzt: „Ł“ durch „L“."));
  TWin1252Fit many;
  FitToWin1252(QString::fromUtf8("Łódź Győr Łeba \U0001F600 ă"), &many);
  EXPECT_EQ(many.Replaced, 6);
  EXPECT_EQ(Win1252FitNotice(many, TFitPlace::TextFile),
            QString::fromUtf8("In der Textdatei können 6 Zeichen nicht gespeichert werden; sie wurden durch die "
                              "ähnlichsten ersetzt, zum Beispiel „Ł“ durch „L“, „ź“ durch „z“ und „ő“ durch „ö“. "
                              "Zeichen ohne ähnlichen Buchstaben (etwa Emojis) stehen als „?“."));
  // A "?" is no similar letter: the notice says what stands there.
  const struct {
    const char* Text;
    const char* Notice;
  } unknown[] = {
      {"\U0001F600", "In den Kontakten kann ein Zeichen nicht gespeichert werden; es hat keinen ähnlichen Buchstaben "
                     "und steht als „?“: „\U0001F600“."},
      {"\U0001F600 Łeba", "In den Kontakten können 2 Zeichen nicht gespeichert werden; sie wurden durch die ähnlichsten "
                          "ersetzt, zum Beispiel „Ł“ durch „L“. Zeichen ohne ähnlichen Buchstaben (etwa Emojis) stehen "
                          "als „?“: „\U0001F600“."},
      {"\u4E2D\u6587", "In den Kontakten können 2 Zeichen nicht gespeichert werden; Zeichen ohne ähnlichen Buchstaben "
                       "(etwa Emojis) stehen als „?“: „\u4E2D“ und „\u6587“."},
      // More kinds than the notice names: it does not pass the three off as all of them.
      {"ООО Ромашка Север \U0001F600", "In den Kontakten können 16 Zeichen nicht gespeichert werden; Zeichen ohne "
                                      "ähnlichen Buchstaben (etwa Emojis) stehen als „?“, unter anderem „О“, „Р“ und „о“."},
      {"\U0001F600 Łeba \u4E2D\u6587", "In den Kontakten können 4 Zeichen nicht gespeichert werden; sie wurden durch die "
                                     "ähnlichsten ersetzt, zum Beispiel „Ł“ durch „L“. Zeichen ohne ähnlichen Buchstaben "
                                     "(etwa Emojis) stehen als „?“, unter anderem „\U0001F600“ und „\u4E2D“."},
  };
  for (const auto& u : unknown) {
    SCOPED_TRACE(u.Text);
    TWin1252Fit fit;
    FitToWin1252(QString::fromUtf8(u.Text), &fit);
    EXPECT_EQ(Win1252FitNotice(fit, TFitPlace::Contacts), QString::fromUtf8(u.Notice));
  }
  // So too when the fits of several texts are gathered into one notice.
  TWin1252Fit gathered, more;
  FitToWin1252(QString::fromUtf8("\U0001F600\u4E2D\u6587"), &gathered);
  FitToWin1252(QString::fromUtf8("\u0416"), &more);
  gathered.Add(more);
  EXPECT_TRUE(Win1252FitNotice(gathered, TFitPlace::Contacts).contains(QString::fromUtf8(", unter anderem „")));
  // Accents no letter here carries are dropped, and the notice says so, not "replaced".
  TWin1252Fit marks;
  EXPECT_EQ(FitToWin1252(u"q\u0301x\u0301", &marks), QStringLiteral("qx"));
  EXPECT_EQ(Win1252FitNotice(marks, TFitPlace::TextFile),
            QString::fromUtf8("In der Textdatei können 2 Zeichen nicht gespeichert werden; sie wurden weggelassen."));
}

// The notices name what the user saved, not "the file", and quote the changed words as
// words: the punctuation around them and an accent standing alone before them stay out.
TEST(Win1252, TheNoticesNameWhatWasSavedAndQuoteBareWords)
{
  const struct {
    TFitPlace Place;
    const char* Head;
  } places[] = {{TFitPlace::Contact, "Im Kontakt kann"},          {TFitPlace::Contacts, "In den Kontakten kann"},
                {TFitPlace::Appointment, "Im Termin kann"},       {TFitPlace::Appointments, "In den Terminen kann"},
                {TFitPlace::Task, "In der Aufgabe kann"},         {TFitPlace::LogEntry, "In der Dokumentation kann"},
                {TFitPlace::Group, "In der Gruppe kann"},         {TFitPlace::Note, "In der Notiz kann"},
                {TFitPlace::OwnData, "In den eigenen Daten kann"}, {TFitPlace::MailAccount, "Im eMail-Konto kann"},
                {TFitPlace::TextFile, "In der Textdatei kann"}};
  TWin1252Fit one;
  FitToWin1252(QString::fromUtf8("Ayşe"), &one);
  for (const auto& p : places) {
    SCOPED_TRACE(p.Head);
    EXPECT_TRUE(Win1252SaveNotice(one, p.Place).startsWith(QString::fromUtf8(p.Head)));
    EXPECT_TRUE(Win1252FitNotice(one, p.Place).startsWith(QString::fromUtf8(p.Head)));
  }

  const struct {
    const char* Typed;
    const char* Named;
  } words[] = {
      {"(Łódź), „Wrocław“!", "„Łódź“ als „Lódz“ und „Wrocław“ als „Wroclaw“"},
      {"x \u0301Łukasz", "„Łukasz“ als „Lukasz“"},
      {"a\u2010b", "„a\u2010b“ als „a-b“"},  // the changed mark itself is quoted
      {"\u2015", "„\u2015“ als „—“"},
  };
  for (const auto& w : words) {
    SCOPED_TRACE(w.Typed);
    TWin1252Fit fit;
    FitToWin1252(QString::fromUtf8(w.Typed), &fit);
    EXPECT_EQ(Win1252SaveNotice(fit, TFitPlace::Note),
              QString::fromUtf8("In der Notiz kann nicht jedes Zeichen gespeichert werden; gespeichert wurde ") +
                  QString::fromUtf8(w.Named) + QLatin1Char('.'));
  }
}

TEST(Win1252, ATextFileReadsAsUtf8WhereItIsOtherwiseAsTheCodePage)
{
  for (const TextFile::TCase& c : TextFile::Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeTextFile(c.Bytes), QString(TextFile::Text()).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
  }
  const struct {
    const char* Name;
    QByteArray Bytes;
    QString Want;
  } rows[] = {
      {"leer", "", ""},
      {"nur BOM", "\xEF\xBB\xBF", ""},
      {"ASCII", "Hallo\r\n", "Hallo\r\n"},
      // UTF-8 keeps what the code page lacks; whoever stores the text fits it.
      {"UTF-8 jenseits der Codepage", "\xC5\x81\xC3\xB3\x64\xC5\xBA", QString::fromUtf8("Łódź")},
      // A second mark is text, as in the settings files.
      {"zwei BOM", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", QString(QChar(0xFEFF)) + "a"},
      // One byte that is no UTF-8 makes the whole file the code page's, also behind a mark.
      {"BOM vor Codepage", "\xEF\xBB\xBF" "Gr\xFC\xDF" "e", QString::fromUtf8("Grüße")},
      {"UTF-8 mit einem Codepage-Byte", "Gr\xC3\xBC\xDF" "e", QString::fromUtf8("GrÃ¼ße")},
      {"abgeschnittenes UTF-8", "Preis 3 \xE2\x82", QString::fromUtf8("Preis 3 â‚")},
      {"Nullbyte", QByteArray("a\0b", 3), QString::fromLatin1("a\0b", 3)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(DecodeTextFile(r.Bytes), r.Want);
  }
}

// Fitted and cut as the file keeps it: a record reads back from its bytes exactly as it
// is in memory after the fitting, every text field of every record type.
TEST(Win1252, RecordTextsAreFittedSoThatTheRecordReadsBackAsItIs)
{
  const QString typed = QString::fromUtf8("Ayşe Yıldız Łukasz Erdoğan Dvor\u030Cák \U0001F600 ") + QString(300, 'x');
  const auto check = [&](auto record, const char* name) {
    SCOPED_TRACE(name);
    TWin1252Fit fit;
    FitRecordTexts(record, fit);
    EXPECT_GT(fit.Replaced, 0);
    EXPECT_EQ(DecodeRecord<decltype(record)>(EncodeRecord(record)), record);
  };
  TTermData term;
  term.Contact = term.Description = typed;
  check(term, "Termin");
  TContactData contact;
  contact.LastName = contact.Place = contact.Description = contact.TelNames[4] = contact.SelfDef[4] = typed;
  contact.Description = QString(1100, QChar(0x0131));
  check(contact, "Kontakt");
  TPhotoData photo;
  photo.Link = typed;
  check(photo, "Foto");
  TMeetData meet;
  meet.Typ = meet.User = meet.Note = typed;
  check(meet, "Protokoll");
  TTaskData task;
  task.Description = typed;
  check(task, "Aufgabe");
  TOwnData own;
  own.Firma = own.FromName = own.FaxLogo = typed;
  check(own, "Eigene Daten");
}

// The password never appears in a notice, so it is not fitted into one.
TEST(Win1252, TheMailPasswordIsLeftAsTyped)
{
  TOwnData own;
  own.Password = QString::fromUtf8("geheimş");
  TWin1252Fit fit;
  FitRecordTexts(own, fit);
  EXPECT_EQ(own.Password, QString::fromUtf8("geheimş"));
  EXPECT_EQ(fit.Replaced, 0);
}

TEST(Win1252, TheSaveNoticeNamesTheChangedWordsOnce)
{
  const auto notice = [](std::initializer_list<const char*> texts) {
    TWin1252Fit fit;
    for (const char* t : texts)
      FitToWin1252(QString::fromUtf8(t), &fit);
    return Win1252SaveNotice(fit, TFitPlace::Contact);
  };
  const QString head = QString::fromUtf8("Im Kontakt kann nicht jedes Zeichen gespeichert werden; ");
  EXPECT_TRUE(notice({"Größe", "Jose\u0301"}).isEmpty());
  EXPECT_EQ(notice({"Ayşe Yıldız", "Ayşe", "Şanlıurfa"}),
            head + QString::fromUtf8("gespeichert wurde „Ayşe“ als „Ayse“, „Yıldız“ als „Yildiz“ und "
                                     "„Şanlıurfa“ als „Sanliurfa“."));
  EXPECT_EQ(notice({"ą ć ę ł ń ś ź"}),
            head + QString::fromUtf8("gespeichert wurde „ą“ als „a“, „ć“ als „c“, „ę“ als „e“, „ł“ als „l“, "
                                     "„ń“ als „n“ und 2 weitere."));
  // Past the twenty words kept, the notice does not count them.
  TWin1252Fit many;
  for (int i = 1; i <= 25; ++i)
    FitToWin1252(QString::fromUtf8("ł%1").arg(i), &many);
  EXPECT_EQ(many.Words.size(), 20);
  EXPECT_TRUE(Win1252SaveNotice(many, TFitPlace::Contact).endsWith(QString::fromUtf8("„ł5“ als „l5“ und weitere.")));
  EXPECT_EQ(notice({"a \u0301"}), head + QString::fromUtf8("Akzente ohne ihren Buchstaben wurden weggelassen."));
  EXPECT_EQ(notice({"Danke\U0001F600"}),
            head + QString::fromUtf8("gespeichert wurde „Danke\U0001F600“ als „Danke?“. Zeichen ohne ähnlichen "
                                     "Buchstaben (etwa Emojis) stehen als „?“."));
  EXPECT_TRUE(FitsWin1252(u"Größe € „x“"));
  EXPECT_FALSE(FitsWin1252(QString::fromUtf8("/home/Ayşe")));
  EXPECT_FALSE(FitsWin1252(QString::fromUtf8("a\U0001F600")));
}
