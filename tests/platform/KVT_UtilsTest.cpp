/*
 * Pins down what the platform helpers hand to the desktop and what they tell the user. Where a
 * helper would reach message boxes, help, sound, folders, network or shell, the test creates a
 * TFakeServices first, calls the free function without passing the fake, then reads what the fake
 * recorded. The fake also plays the desktop's side: a test sets an answer or a failure on it
 * before the call. File sizes, cursors and the Qt translation are checked directly on the returned
 * values.
 */
#include "DialConnectUnit.h"
#include "FakeServices.h"
#include "KVT_Utils.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(FormatFileSize, BinaryUnitsWithTwoDecimals)
{
  // The unit is chosen by whole multiples and only then is the number rounded. 1048575 bytes is
  // 1023.999 KB, still below one MB, so it prints as 1024.00 KB. 5 * 1048576 + 5 * 10486 is
  // 5295310 bytes, a little over 5.05 MB. GB is the largest unit, so 2048 GB does not turn into a
  // bigger one.
  const struct {
    std::int64_t Bytes;
    const char* Want;
  } rows[] = {
      {0, "0 Byte"},
      {5, "5 Byte"},
      {1023, "1023 Byte"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"}, // just below a MB: the unit follows the integer division
      {1048576, "1.00 MB"},
      {5 * 1048576 + 5 * 10486, "5.05 MB"},
      {3LL << 30, "3.00 GB"},
      {(5LL << 30) + (1LL << 29), "5.50 GB"}, // beyond 32 bits
      {2048LL << 30, "2048.00 GB"},           // no thousands separator
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Bytes);
    EXPECT_EQ(FormatFileSize(row.Bytes), row.Want);
  }
}

TEST(ShowMessageBox, CaptionFollowsTheIconAndTheFlagsAreCombined)
{
  TFakeServices fake;
  const struct {
    int Icon;
    const char* Caption;
  } rows[] = {
      {MB::ICONSTOP, "Fehlermeldung"},
      {MB::ICONQUESTION, "Bestätigung"},
      {MB::ICONEXCLAMATION, "Hinweis"},
      {MB::ICONINFORMATION, "Information"},
      {0, ""},
      {0x50, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Icon);
    // The answer is set before each call because the box returns it at once; NO must come back
    // unchanged.
    fake.Messages.Answers = {ID::NO};
    EXPECT_EQ(ShowMessageBox("Wirklich?", row.Icon, MB::YESNO), ID::NO);
    EXPECT_EQ(fake.Messages.Last().Text, "Wirklich?");
    EXPECT_EQ(fake.Messages.Last().Caption, QString::fromUtf8(row.Caption));
    // Adding works like combining bits here because the icon values and YESNO share no bits. The
    // last two rows match none of the four icons: their caption is empty, yet their value still
    // reaches the flags.
    EXPECT_EQ(fake.Messages.Last().Flags, row.Icon + MB::YESNO);
  }
}

TEST(NoPrinterWarning, InformationBoxWithTheNotice)
{
  TFakeServices fake;
  NoPrinterWarning();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Caption, "Information");
  EXPECT_EQ(fake.Messages.Last().Flags, MB::ICONINFORMATION | MB::OK);
  // This system's words: the desktop's printer settings, printing to a PDF file.
  const QString text = fake.Messages.Last().Text;
  EXPECT_TRUE(text.startsWith("Es wurde kein Drucker gefunden!\n\n"));
  EXPECT_TRUE(text.contains("Druckereinstellungen Ihres Desktops"));
  EXPECT_TRUE(text.contains("in eine PDF-Datei drucken"));
  // The notice must not send the user to places or programs of another system. The words go
  // through fromUtf8 because two of them contain umlauts.
  for (const char* windows : {"Windows", "Startmenü", "Geräte und Drucker", "doPDF", "Druckertreiber"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(windows))) << windows;
}

TEST(Help, OpensTheTopicOrTellsThatTheHelpIsMissing)
{
  TFakeServices fake;
  ShowHelpTopic(1002);
  ShowHelpContext(1036);
  // Both entry points end in the same help service, so one list shows their numbers in call order.
  EXPECT_EQ(fake.Help.Contexts, (std::vector<int>{1002, 1036}));
  EXPECT_TRUE(fake.Messages.Boxes.empty());

  // From here the fake reports that the help could not be opened, and the failed call must produce
  // exactly one error dialog. The empty check above makes sure that box comes from this call.
  fake.Help.Result = false;
  ShowHelpTopic(1003);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Die Hilfedatei wurde nicht gefunden!");
  EXPECT_TRUE(fake.Messages.Last().IsDlg);
  EXPECT_EQ(fake.Messages.Last().Caption, "Fehlermeldung");
  EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(fake.Messages.Last().Flags, MB::OK);
}

TEST(PlayWarningSound, PlaysWave01OnceAndReturns)
{
  TFakeServices fake;
  PlayWarningSound();
  PlayWarningSound();
  // Two calls give two recorded plays, so a call starts the sound exactly once. Loop must be
  // false, or the sound would go on after the warning.
  ASSERT_EQ(fake.Sound.Plays.size(), 2u);
  EXPECT_EQ(fake.Sound.Plays[0].Name, "WAVE_01");
  EXPECT_FALSE(fake.Sound.Plays[0].Loop);
}

TEST(SpecialFolders, ComeFromTheFoldersService)
{
  TFakeServices fake;
  // The trailing slash belongs to the answer, so a caller can append a file name directly.
  EXPECT_EQ(GetSpecialFolderPath(CSIDL::PERSONAL), TestHome() + "/Documents/");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL::APPDATA), TestHome() + "/.config/");
  // A folder the service cannot supply gives an empty string, without even the slash, so callers
  // have to test for empty before they append a name.
  fake.Folders.Unavailable = true;
  EXPECT_EQ(GetSpecialFolderPath(CSIDL::PERSONAL), "");
}

TEST(Cursors, ProgramCursorsLoadFromTheirResourcesIntoTheirNumbers)
{
  // Loading registers the cursor and returns its number. It has to come before GetCursor, which
  // answers an unregistered number with the arrow, and that would fail the shape check below.
  EXPECT_EQ(LoadLinkCursor(), 301);
  EXPECT_EQ(LoadHandCursor(), 302);
  for (int number : {301, 302}) {
    SCOPED_TRACE(number);
    const QCursor cursor = GetCursor(number);
    // A drawn cursor, not the fallback shape: the resource was found and rendered.
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage image = cursor.pixmap().toImage();
    // Stops here on a null image, since the pixel checks need real pixels.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0) << "corner stays transparent";
  }
  // The link cursor points with its fingertip, which lies on the drawn outline.
  const QCursor link = GetCursor(301);
  EXPECT_EQ(link.hotSpot(), QPoint(12, 1));
  // Looks one pixel below the hot spot, at (12, 2), where the drawing must not be transparent.
  EXPECT_GT(qAlpha(link.pixmap().toImage().pixel(12, 2)), 0);
}

TEST(Cursors, TableKeepsTheLastRegistrationAndAnswersArrowForUnknownNumbers)
{
  // Registers one number twice with different shapes; the second shape must replace the first.
  RegisterCursor(CursorNo::ControlLink, QCursor(Qt::PointingHandCursor));
  RegisterCursor(CursorNo::ControlLink, QCursor(Qt::SizeAllCursor));
  EXPECT_TRUE(HasCursor(CursorNo::ControlLink));
  EXPECT_EQ(GetCursor(CursorNo::ControlLink).shape(), Qt::SizeAllCursor);
  // GetCursor gives an arrow for an unknown number too, so only HasCursor tells a registered arrow
  // from the fallback.
  EXPECT_FALSE(HasCursor(4711));
  EXPECT_EQ(GetCursor(4711).shape(), Qt::ArrowCursor);
}

TEST(DialConnect, ConnectedMeansTheNetworkIsReachable)
{
  TFakeServices fake;
  // A local network only is no internet (the map needs that) but is a network (a mail
  // server may stand on it).
  const struct {
    bool Online, LocalOnly;
    bool Connected, Network;
  } rows[] = {{true, false, true, true}, {false, true, false, true}, {false, false, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Online ? "internet" : row.LocalOnly ? "local network" : "no network");
    fake.Network.Online = row.Online;
    fake.Network.LocalOnly = row.LocalOnly;
    // DialConnect follows Online alone, while AnyNetwork is also true for LocalOnly. In the second
    // row, with just a local network, they must differ: false and true.
    EXPECT_EQ(DialConnect(), row.Connected);
    EXPECT_EQ(AnyNetwork(), row.Network);
  }
  DialHangUp(); // nothing to hang up; must not ask or show anything
  // The boxes are never cleared in this test, so this also proves that the connection queries
  // above stayed silent.
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST(DialPhoneNumber, BuildsATelAddressFromTheDigitsOnly)
{
  const struct {
    const char* Number;
    const char* Url; // empty: nothing is dialled
  } rows[] = {
      {"+49 (0)30 / 123-456", "tel:+49030123456"},
      {"0171 2345678", "tel:01712345678"},
      {"*31#0800 1", "tel:*31%2308001"}, // "#" is escaped as a tel: address demands
      {"030 12+34", "tel:0301234"}, // a "+" inside is a slip, not a second number
      {"030; rm -rf ~", "tel:030"},  // nothing of the text but the number goes on
      {"keine Nummer", ""},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Number);
    // A new fake for each row keeps the list of opened addresses from carrying over, so a size of
    // 1 means this number alone.
    TFakeServices fake;
    DialPhoneNumber(QString::fromUtf8(row.Number));
    if (*row.Url) {
      ASSERT_EQ(fake.Shell.Urls.size(), 1);
      // Digits, "*", "#" and a leading "+" survive; blanks, brackets, slashes and hyphens drop
      // out. "+49 (0)30 / 123-456" therefore keeps its bracketed zero and becomes +49030123456. A
      // bare "#" would start the URL's fragment and cut the number short.
      EXPECT_EQ(fake.Shell.Urls[0].toString(), row.Url);
      EXPECT_EQ(fake.Shell.Urls[0].scheme(), "tel");
    } else {
      EXPECT_TRUE(fake.Shell.Urls.isEmpty());
    }
  }
}

TEST(Translation, QtsOwnTextsBecomeGerman)
{
  // Needs the translation files installed. Without them the remaining checks would say nothing, so
  // the test stops here.
  ASSERT_TRUE(InstallGermanQtTranslation()) << "qt6-translations-l10n is one of our packages";
  EXPECT_TRUE(InstallGermanQtTranslation()) << "a second call changes nothing";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

// A link, a file or a phone number that the desktop cannot open is told in German, with
// what was to be opened; nothing is said when it opened.
TEST(OpenShell, FailuresAreToldWithTheAddressOrFile)
{
  TFakeServices fake;
  const QString file = TestHome() + "/Documents/Angebot.pdf";
  // Creates an empty file, so that the rows opening it get past the check for existence; the
  // missing-file row appends ".fehlt" to the same path.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct {
    const char* name;
    // What the fake shell replies. The refused address and the missing file fail although it is
    // true, so those two are decided by the helper and not by the shell.
    bool shellAnswer;
    std::function<bool()> open;
    const char* says; // empty: no box
  } rows[] = {
      {"web page opened", true, [] { return OpenShellUrl(QUrl("https://www.example.org/")); }, ""},
      {"no browser", false, [] { return OpenShellUrl(QUrl("https://www.example.org/")); },
       "\"https://www.example.org/\" konnte nicht geöffnet werden."},
      {"refused address", true, [] { return OpenShellUrl(QUrl("file:///etc/passwd")); },
       "Die Adresse \"file:///etc/passwd\" wird nicht geöffnet"},
      {"no mail program", false, [] { return OpenShellUrl(QUrl("mailto:anna@example.org")); },
       "\"anna@example.org\" konnte nicht geöffnet werden."},
      {"file opened", true, [&] { return OpenShellFile(file); }, ""},
      {"no program for the file", false, [&] { return OpenShellFile(file); },
       "konnte nicht geöffnet werden.\n\nAuf diesem Computer ist kein Programm eingerichtet, das Dateien"},
      {"missing file", true, [&] { return OpenShellFile(file + ".fehlt"); }, "Sie ist nicht vorhanden"},
      {"no telephony", false, [] { DialPhoneNumber("030 12345"); return false; }, "\"03012345\" konnte nicht"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // One fake serves all rows, so boxes of earlier rows must go before the count of 1 below means
    // anything.
    fake.Messages.Boxes.clear();
    fake.Shell.Result = r.shellAnswer;
    const bool opened = r.open();
    if (QString::fromUtf8(r.says).isEmpty()) {
      EXPECT_TRUE(opened);
      EXPECT_TRUE(fake.Messages.Boxes.empty());
      continue;
    }
    EXPECT_FALSE(opened);
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(fake.Messages.Last().Caption, "Hinweis");
    EXPECT_TRUE(fake.Messages.Last().Text.contains(QString::fromUtf8(r.says))) << fake.Messages.Last().Text.toStdString();
  }
}
