// The e-mail dialog, its picker and the account import through the dialogs runner, on
// real data files in the test's folder; sends go to a real SMTP server on loopback.
#include "EMailAddUnit.h"
#include "EMailUnit.h"
#include "OExImportUnit.h"
#include "ProgressUnit.h"
#include "SecretKeyring.h"

#include "FakeServices.h"
#include "FuncUnit.h"
#include "MarlevioMailList.h"
#include "PrivateKeyringBus.h"
#include "SmtpTestServer.h"
#include "TestMain.h"
#include "TextFileCases.h"
#include "TypedInput.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaListView.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Bytes go out as given, since the file is not opened in text mode: a "\r\n" or "\xFC" in a test's
// literal stands in the file unchanged. A failed ASSERT leaves just this helper, not the test that
// called it; the failure is recorded, but the test goes on with the file absent or short.
void WriteFile(const QString& name, const QByteArray& bytes)
{
  // QFile creates a file but not its folder, so the folders on the way are made first; mkpath also
  // succeeds when they exist.
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  // Comparing the written count catches a short write as well as a failed one. The destructor of f
  // closes the file, so a test that reads it right after the call sees all bytes.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

// GoogleTest builds a new object of this fixture for each test, so the fakes start fresh. The
// paths, StartPassword and OwnData are globals that outlive a test, as do the files on disk; SetUp
// therefore points the program at an emptied data folder again.
class EMailDialog : public ::testing::Test {
protected:
  // The folder, AppDir and IniFileName have to be set before CreateMissingDataFiles, which gets no
  // argument and can learn the place of the files from such globals alone.
  void SetUp() override
  {
    // The closing slash matters: tests form names by plain addition, as in Dir + "Marlevio.mpr".
    Dir = TestHome() + "/Documents/Marlevio/Daten/";
    // A protocol left by an earlier test would be read at the next opening and upset the entry
    // counts. Folders that tests create beside this one, such as Briefe/ or .thunderbird/, are not
    // emptied here.
    QDir(Dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Dir));
    SetDataFolder(Dir);
    AppDir = Dir;
    IniFileName = Dir + "Marlevio.ini";
    StartPassword.clear();
    CreateMissingDataFiles();
    // Day, month, hour, minute and second are all below ten, so the expected "01.03.2026 09:05:07"
    // also shows that the parts are padded with zeros.
    fake.Clock.Set(QDate(2026, 3, 1), QTime(9, 5, 7));
    fake.Messages.DefaultAnswer = ID::YES;
  }

  // The own-data record with an account whose password is in the file, as an old or
  // restored file has it.
  static void StoreAccount(const QString& password)
  {
    // The record is loaded before it is changed because SaveOwnData writes it as a whole; fields
    // not set here keep what the file had.
    LoadOwnData();
    OwnData.Host = "smtp.example.org";
    OwnData.User = "anna";
    OwnData.Password = password;
    SaveOwnData();
  }

  // The account of the test server; the dialog shown as FormShow runs it.
  void Fill(TFormEMail& f)
  {
    // Tests call this after show(), so that what the opening loads from the files cannot overwrite
    // these values; they then change single fields for their case.
    f.EditFrom->setText("anna@example.org");
    f.EditFromName->setText("Anna Berg");
    f.EditHost->setText("localhost");
    f.EditUser->setText("anna");
    // The test server accepts this password; another one is answered with 535, which the tests of
    // refused logins use.
    f.EditPassword->setText("geheim");
    f.EditSubject->setText("Angebot März");
    // The TAB at the start of the second line is there for the protocol file, where a leading TAB
    // has a meaning of its own.
    f.MemoBody->setPlainText("Hallo\n\tEingerückt\nEnde");
    // A recipient is one string, name and address joined by "#". The picker and the group list use
    // the same form.
    f.SetGroupMailList({"Bernd#bernd@example.org"});
  }

  // The name of the host stays as typed, and just the place connected to and the trusted CA
  // change, so the program's own choice of host and port still goes into ConnectTo. The hook holds
  // the server by reference: the server must live longer than any send of f, which the tests get
  // by declaring it before the window.
  static void Redirect(TFormEMail& f, const TSmtpTestServer& server)
  {
    f.AdjustEndpoint = [&server](TSmtpEndpoint& e) {
      e.CaFile = server.CaFile();
      e.ConnectTo = server.ConnectTo(e.Host, e.Port);
    };
  }

  // Data folder of the running test, with a closing slash.
  QString Dir;
  // As a member it exists before SetUp runs and until the test body has ended, so windows local to
  // a test can use the services up to their own destruction.
  TFakeServices fake;
};

} // namespace

// One window per row, all on the same data folder: the mode of the server and the two boxes of the
// window have to fit together, and the protocol file grows from row to row.
TEST_F(EMailDialog, SendsByStartTlsAndImplicitTlsAndProtocolsTheSend)
{
  const struct {
    TSmtpTestServer::TMode Mode;
    bool Ssl, Submission;
  } rows[] = {{TSmtpTestServer::TMode::StartTls, false, false},
              {TSmtpTestServer::TMode::StartTls, false, true},
              {TSmtpTestServer::TMode::Implicit, true, false}};
  // Counts over all rows. The second window reads one entry from the file and adds its own, giving
  // 2; the third ends with 3.
  int entries = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Ssl ? "implicit TLS" : row.Submission ? "587" : "25");
    TSmtpTestServer server(row.Mode);
    // Port 0 means the server did not start; Failure() then tells why. Without this stop the send
    // would fail later with a misleading message.
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    TFormEMail f;
    f.show();
    Fill(f);
    f.VCheckSSL->SetChecked(row.Ssl);
    f.VCheckSubmission->SetChecked(row.Submission);
    // With this box on, the sender gets a copy and would stand in the envelope beside Bernd, and
    // the comparison with a single address below would fail.
    f.VCheckReplyTo->SetChecked(false);
    Redirect(f, server);
    // The timer's handler is called directly instead of waiting for a tick; it is what brings the
    // buttons in line with the fields.
    f.Timer1Timer();
    ASSERT_TRUE(f.btnSend->Enabled());
    // The recorded boxes belong to the fixture and not to the window, so those of the row before
    // are still there.
    fake.Messages.Boxes.clear();
    f.btnSendClick();
    ASSERT_EQ(fake.Messages.Texts(), QStringList{"Die Nachricht wurde erfolgreich versendet."});
    ASSERT_EQ(server.MessageCount(), 1);
    // The envelope has the bare address; the name in front of "#" goes into the protocol instead.
    EXPECT_EQ(server.Envelope(0)["to"].toArray().toVariantList(), QVariantList{"bernd@example.org"});
    EXPECT_EQ(server.Parsed(0)["subject"].toString(), QStringLiteral("Angebot März"));
    ++entries;
    ASSERT_EQ(int(f.Protocol().size()), entries) << "the entry joins those read from the file";
    // Child 0 is the sender, child 1 the recipients. A single recipient is written by name, while
    // several are written as a number, as in "Empfänger: 2" of the test with refused recipients.
    EXPECT_EQ(f.Protocol().back().Children.at(1).Text, QStringLiteral("Empfänger: Bernd"));
    f.close();
  }
  // The file is in a one-byte code page with CRLF line ends: an entry starts at the margin with
  // its time, and its lines follow behind one TAB.
  const QByteArray file = FileBytes(Dir + "Marlevio.mpr");
  EXPECT_TRUE(file.startsWith("01.03.2026 09:05:07\r\n\tAbsender: anna@example.org (Anna Berg)\r\n"));
  // The body line "\tEingerückt" gets the TAB of an entry line, and its own TAB becomes \xA0, so
  // it is not taken for a deeper level. The literal is cut after the escapes because E and c are
  // hex digits and would be read as part of them.
  EXPECT_TRUE(file.contains("\t\xA0" "Einger\xFC" "ckt\r\n")) << "a leading TAB of the body kept as a non-breaking space";
}

// The success box waits for the user; the protocol entry carries the time the message went
// out, not the time the box was closed.
TEST_F(EMailDialog, TheProtocolEntryIsWrittenWhenTheMessageWentOut)
{
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  // Stands in for the message service and moves the clock on while the box is open. An entry
  // written after the box would carry 09:15:07 instead of 09:05:07.
  class TSlowReader final : public IMessages {
  public:
    explicit TSlowReader(TFakeClock& clock) : Clock(clock) {}
    int MessageBox(const QString& text, const QString&, int) override
    {
      Texts << text;
      Clock.Advance(std::chrono::minutes(10)); // the user reads, then clicks OK
      return ID::OK;
    }
    int MessageDlg(const QString& text, TMsgDlgType, int) override { return MessageBox(text, {}, 0); }
    void Beep() override {}
    // A reference to the fixture's clock, the one the program reads; a copy would advance without
    // effect on the entry.
    TFakeClock& Clock;
    QStringList Texts;
  } reader(fake.Clock);
  TFormEMail f;
  f.show();
  Fill(f);
  Redirect(f, server);
  f.Timer1Timer();
  // The fake is put back straight after the send, before the first ASSERT that could leave the
  // test, so the service pointer cannot go on pointing to the local reader.
  IMessages* const own = Services().Messages;
  Services().Messages = &reader;
  f.btnSendClick();
  Services().Messages = own;
  ASSERT_EQ(reader.Texts, QStringList{"Die Nachricht wurde erfolgreich versendet."});
  ASSERT_EQ(f.Protocol().size(), 1u);
  // The time is checked twice, in the list of the window and in the file below, since the two
  // could be filled at different moments.
  EXPECT_EQ(f.Protocol().back().Text, QStringLiteral("01.03.2026 09:05:07"));
  EXPECT_TRUE(FileBytes(Dir + "Marlevio.mpr").startsWith("01.03.2026 09:05:07\r\n"));
  f.close();
}

// What the user reads when a send fails: the heading and what happened, in German only
// (the library's own words go to the log); everything typed stays for a second try.
TEST_F(EMailDialog, RefusedSendsShowTheErrorAndKeepNothing)
{
  using M = TSmtpTestServer::TMode;
  // A row names the mode of the server and what is typed, then the expected text. Whole is false
  // where more follows the given start, such as the rest of the server's 535 reply. Host is left
  // out in most rows and then takes its default, localhost.
  const struct {
    const char* Why;
    M Mode;
    bool OtherCa;
    QString Password, Subject, Recipient;
    QString German; // the text after the heading (all of it when Whole)
    bool Whole;
    QString Host = QStringLiteral("localhost");
  } rows[] = {
      {"reset connection", M::Reset, false, "geheim", "Angebot", "Bernd#bernd@example.org",
       "Der Server hat die Verbindung zurückgesetzt.", true},
      {"wrong password", M::StartTls, false, "kw-9173", "Angebot", "Bernd#bernd@example.org",
       "Der Server hat die Anmeldung abgelehnt: Benutzer oder Passwort ist falsch.\nAntwort des Servers: 535", false},
      {"untrusted certificate", M::StartTls, true, "geheim", "Angebot", "Bernd#bernd@example.org",
       "Das Zertifikat des Servers ist nicht vertrauenswürdig.", true},
      {"a server without STARTTLS", M::Plain, false, "geheim", "Angebot", "Bernd#bernd@example.org",
       "Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort wird nicht unverschlüsselt "
       "gesendet.",
       true},
      {"a host name no resolver knows", M::StartTls, false, "geheim", "Angebot", "Bernd#bernd@example.org",
       "Der SMTP-Server wurde nicht gefunden.", true, "smtp.marlevio.invalid"},
      {"line break in the subject", M::StartTls, false, "geheim", "Angebot\nBcc: x@example.org",
       "Bernd#bernd@example.org", "Der Betreff", false},
      {"angle bracket in an address", M::StartTls, false, "geheim", "Angebot", "Bernd#bernd@example.org>",
       "Die E-Mail-Adresse des Empfängers \"Bernd\" enthält unzulässige Zeichen", false},
  };
  // Server and window are new for each row, so the message count and the protocol start at zero
  // and a failure cannot colour the next row.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    TSmtpTestServer server(row.Mode);
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    TFormEMail f;
    f.show();
    Fill(f);
    // These lines come after Fill, which would otherwise put the working values back.
    f.EditHost->setText(row.Host);
    f.EditPassword->setText(row.Password);
    f.EditSubject->setText(row.Subject);
    f.SetGroupMailList({row.Recipient});
    // An unknown host goes to the resolver, not to the test's server.
    if (row.Host == QStringLiteral("localhost"))
      Redirect(f, server);
    // This replaces the hook that Redirect has just set: the address stays the same, but the CA
    // now trusted is not the one behind the server's certificate, so the handshake fails and not
    // the connection.
    if (row.OtherCa)
      f.AdjustEndpoint = [&server](TSmtpEndpoint& e) {
        e.CaFile = server.OtherCaFile();
        e.ConnectTo = server.ConnectTo(e.Host, e.Port);
      };
    fake.Messages.Boxes.clear();
    f.btnSendClick();
    // A failure gives exactly one box; a second one, such as a success message after it, would
    // fail here.
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    const QString text = fake.Messages.Last().Text;
    if (row.Whole)
      EXPECT_EQ(text, QStringLiteral("Fehler beim Versenden der Nachricht!\n") + row.German);
    else
      EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Versenden der Nachricht!\n") + row.German))
          << text.toStdString();
    // The server's reply is quoted in some of the texts, so this makes sure that the password does
    // not come along with it.
    EXPECT_FALSE(text.contains(row.Password));
    EXPECT_TRUE(f.Protocol().empty());
    EXPECT_EQ(f.EditSubject->text(), row.Subject) << "everything typed stays for a second try";
    // Holds for the rows refused before anything is sent as well as for those the server turns
    // down: in none of them does a message arrive.
    EXPECT_EQ(server.MessageCount(), 0);
    f.close();
  }
  // Checked once after all rows: SetUp emptied the folder, so a single row that wrote an entry
  // would have left the file.
  EXPECT_FALSE(QFile::exists(Dir + "Marlevio.mpr"));
}

// Only a desktop without any network is refused before trying: with a local network the
// server may be on it. The box of the running send stands over the mail window.
TEST_F(EMailDialog, ALocalNetworkIsEnoughToTryAndTheProgressStandsOverTheWindow)
{
  // One server serves both rows, and its message count runs on from the first to the second.
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  TFormProgress progress;
  // The send reaches the progress window through this global. It points to a local object and
  // therefore has to be cleared before the test ends.
  FormProgress = &progress;
  const struct {
    bool LocalOnly;
    QString Box;
    // Total for the server, not for the row: the second row expects 1 again because the refused
    // attempt adds nothing.
    int Sent;
  } rows[] = {{true, "Die Nachricht wurde erfolgreich versendet.", 1},
              {false, "Bitte stellen Sie eine Verbindung mit dem Internet her!", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.LocalOnly ? "local network" : "no network");
    // Online is false in both rows, so LocalOnly alone decides between trying and refusing.
    fake.Network.Online = false;
    fake.Network.LocalOnly = row.LocalOnly;
    TFormEMail f;
    f.move(20, 20);
    f.show();
    Fill(f);
    Redirect(f, server);
    QPoint shownAt(-1, -1);
    bool shown = false;
    // Runs from the event pumping inside the send, until the progress box is up.
    QTimer watch;
    // With interval 0 the timer fires whenever events are handled. btnSendClick returns only when
    // the send is over and the progress box is hidden again, so the position has to be caught on
    // the way.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &f, [&] {
      // Just the first sighting counts; later ticks leave the position as it was noted.
      if (!shown && progress.isVisible()) {
        shown = true;
        shownAt = progress.frameGeometry().center();
      }
    });
    watch.start();
    fake.Messages.Boxes.clear();
    f.btnSendClick();
    EXPECT_EQ(fake.Messages.Texts(), QStringList{row.Box});
    EXPECT_EQ(server.MessageCount(), row.Sent);
    if (row.LocalOnly) {
      EXPECT_TRUE(shown);
      // The distance is the sum of the horizontal and the vertical offset. Whole-number centres
      // may be off by one in both directions, which makes 2.
      EXPECT_LE((shownAt - f.frameGeometry().center()).manhattanLength(), 2)
          << shownAt.x() << "," << shownAt.y() << " vs " << f.frameGeometry().center().x() << ","
          << f.frameGeometry().center().y();
    }
    // The box must be gone after both a finished send and a refused one, where it is not expected
    // to appear.
    EXPECT_FALSE(progress.isVisible());
    f.close();
  }
  FormProgress = nullptr;
}

// The blocked actions are tried from a callback that runs while btnSendClick is still on the
// stack. The count of one message at the end shows that the second click did not start a send of
// its own.
TEST_F(EMailDialog, WhileSendingNeitherEscapeNorCloseNorASecondSendAct)
{
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  TFormEMail f;
  f.show();
  Fill(f);
  Redirect(f, server);
  // Without this flag the test would pass even if the callback never ran and none of its checks
  // were made.
  bool tried = false;
  // Runs from the event pumping inside the send.
  QTimer::singleShot(0, &f, [&] {
    tried = true;
    EXPECT_TRUE(f.Sending());
    // sendEvent delivers the key before it returns, so the event may live on the stack.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &esc);
    f.close();
    f.btnSendClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(fake.Messages.Boxes.empty()) << "no question over a send under way";
    // A logout meanwhile: "Ja" opens no save dialog inside the transfer, the session stays.
    fake.Messages.Answers = {ID::YES};
    EXPECT_EQ(AskAboutTypedInput({&f}), TTypedInputAnswer::Stay);
    // The queued "Ja" may not have been used up, and it must not be left over for the success box
    // that follows.
    fake.Messages.Answers.clear();
    EXPECT_TRUE(fake.FileDialogs.Calls.empty());
  });
  // The callback set up above fires inside this call, when the send handles events.
  f.btnSendClick();
  EXPECT_TRUE(tried);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(server.MessageCount(), 1);
  EXPECT_FALSE(f.Sending());
}

// A message typed and neither sent nor saved is not closed away unasked: Escape,
// "Schließen", the window's close button and a close right after a failed send ask.
// Abbrechen keeps the window with everything typed, Nein closes (the account is kept as
// at every close) without writing a text file, Ja saves the text as "Text speichern" does
// and closes, and stays when that save dialog is cancelled.
TEST_F(EMailDialog, ClosingAMessageNeitherSentNorSavedAsksFirst)
{
  // The first part crosses four ways of closing with four answers, so the question runs 16 times,
  // each time in a new window. This server drops the connection and serves the way that begins
  // with a failed send.
  TSmtpTestServer resetting(TSmtpTestServer::TMode::Reset);
  ASSERT_NE(resetting.Port(), 0) << resetting.Failure().toStdString();
  const QString folder = TestHome() + "/Briefe/";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString question = QString::fromUtf8(MailCloseQuestion);
  const QString body = QString::fromUtf8("Guten Tag,\nanbei das Angebot über 1.200 €.");
  const QString attachment = Dir + "Angebot.pdf";
  WriteFile(attachment, "%PDF-1.4\n");
  const struct {
    const char* Way;
    bool FailedSendFirst;
    // A function taking the window, because the window is created anew for each run. Escape is
    // sent to the message field and not to the window itself, so the key has to get through from
    // the field in which the user types.
    std::function<void(TFormEMail&)> Close;
  } ways[] = {
      {"Escape", false, [](TFormEMail& f) { QTest::keyClick(f.MemoBody, Qt::Key_Escape); }},
      {"Schließen", false, [](TFormEMail& f) { QTest::mouseClick(f.btnClose, Qt::LeftButton); }},
      {"the window's close button", false, [](TFormEMail& f) { f.close(); }},
      {"Schließen after a failed send", true, [](TFormEMail& f) { QTest::mouseClick(f.btnClose, Qt::LeftButton); }},
  };
  // "Ja" appears twice because its outcome depends on the save dialog: a name given there closes
  // the window, a cancelled dialog leaves it open.
  const struct {
    const char* Answer;
    int Button;
    QString SaveAs; // the save dialog's answer; empty: cancelled
    bool Closes;
  } answers[] = {
      {"Abbrechen", ID::CANCEL, QString(), false},
      {"Nein", ID::NO, QString(), true},
      {"Ja, the save dialog cancelled", ID::YES, QString(), false},
      {"Ja", ID::YES, folder + "Entwurf", true},
  };
  for (const auto& way : ways) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(std::string(way.Way) + ", " + answer.Answer);
      // The run before may have written the file. It has to go, or the check for "<missing>",
      // which FileBytes gives for an absent file, would find the old one.
      QFile::remove(folder + "Entwurf.txt");
      TFormEMail f;
      f.show();
      f.activateWindow();
      Fill(f);
      f.MemoBody->setPlainText(body);
      f.ListBoxAttach->addItem(attachment);
      if (way.FailedSendFirst) {
        Redirect(f, resetting);
        fake.Messages.Boxes.clear();
        f.btnSendClick();
        ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
        // The failure box is confirmed here and then cleared below, so the later comparison sees
        // nothing but the question of the close.
        ASSERT_TRUE(fake.Messages.Last().Text.startsWith("Fehler beim Versenden der Nachricht!"));
      }
      fake.Messages.Boxes.clear();
      fake.Messages.Answers = {answer.Button};
      fake.FileDialogs.Calls.clear();
      // An empty string stands for a cancelled dialog. In the rows where no dialog should open,
      // the number of calls is what counts.
      fake.FileDialogs.Answers = {answer.SaveAs};
      way.Close(f);
      // An answer left in the queue would otherwise go to the next box, perhaps one in another
      // run.
      fake.Messages.Answers.clear();
      ASSERT_EQ(fake.Messages.Texts(), QStringList{question});
      EXPECT_EQ(fake.Messages.Last().Flags, MB::YESNOCANCEL);
      EXPECT_EQ(f.isVisible(), !answer.Closes);
      // Exactly one save dialog after "Ja", also when it is cancelled, and none after the other
      // two answers.
      EXPECT_EQ(fake.FileDialogs.Calls.size(), answer.Button == ID::YES ? 1u : 0u);
      if (answer.Button == ID::YES) {
        EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, QStringLiteral("Nachricht speichern..."));
      }
      // The dialog gets "Entwurf" and the program adds ".txt". In the file the line end is CRLF,
      // "ü" is \xFC and "€" is \x80. The literal is cut after \xFC because the b of "ber" is a hex
      // digit.
      EXPECT_EQ(FileBytes(folder + "Entwurf.txt"), answer.SaveAs.isEmpty() ? QByteArray("<missing>")
                                                                           : QByteArray("Guten Tag,\r\nanbei das Angebot \xFC"
                                                                                        "ber 1.200 \x80."));
      if (answer.Closes) {
        // Reads the record from disk again, so the check is on what the close wrote and not on
        // values still in memory.
        LoadOwnData();
        EXPECT_EQ(OwnData.Host, "localhost") << "the account is kept as at every close";
      } else {
        EXPECT_EQ(f.EditSubject->text(), QStringLiteral("Angebot März"));
        EXPECT_EQ(f.MemoBody->toPlainText(), body);
        EXPECT_EQ(f.ListBoxAttach->count(), 1);
        EXPECT_EQ(f.ListBoxTo->Items(), QStringList{"Bernd#bernd@example.org"});
        EXPECT_TRUE(f.Timer1.isActive()) << "the window goes on as before the question";
        // The window kept open still holds the message, so closing it asks again; "Nein" lets it
        // go before the next run.
        fake.Messages.Answers = {ID::NO};
        f.btnCloseClick();
        fake.Messages.Answers.clear();
        EXPECT_FALSE(f.isVisible());
      }
    }
  }

  // No question where closing loses nothing of the message: nothing typed, only the
  // account and the recipients (kept or coming back from the contacts), a message that
  // went out, its text saved or opened from a file; a change after that save or opening
  // asks again, as an attachment does.
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  const QString stored = folder + "Vorlage.txt";
  // The file ends with CRLF, so the opened text must count as unchanged even though the editor
  // holds its line ends in another form.
  WriteFile(stored, "Sehr geehrte Frau Berger,\r\n");
  // Saving and opening differ in what they cover. After a save the whole window counts as kept,
  // with the subject Fill typed; after an opening just the text does, so a subject typed before it
  // still brings the question.
  const struct {
    const char* What;
    std::function<void(TFormEMail&)> Before;
    bool Asks;
  } states[] = {
      {"nothing typed", [](TFormEMail&) {}, false},
      {"the account and the recipients",
       [](TFormEMail& f) {
         f.EditHost->setText("smtp.example.org");
         f.SetGroupMailList({"Bernd#bernd@example.org"});
       },
       false},
      {"sent",
       [&](TFormEMail& f) {
         Fill(f);
         Redirect(f, server);
         f.btnSendClick();
         ASSERT_EQ(fake.Messages.Texts(), QStringList{"Die Nachricht wurde erfolgreich versendet."});
       },
       false},
      {"the text saved",
       [&](TFormEMail& f) {
         // Fill puts in a subject as well as a text, and the save alone is enough for the close to
         // ask nothing.
         Fill(f);
         fake.FileDialogs.Answers = {folder + "gespeichert"};
         f.btnBodySaveClick();
       },
       false},
      {"changed after the save",
       [&](TFormEMail& f) {
         Fill(f);
         fake.FileDialogs.Answers = {folder + "vorher"};
         f.btnBodySaveClick();
         // The text is as saved and only the subject is new: that already makes the message
         // unsaved again.
         f.EditSubject->setText("Angebot April");
       },
       true},
      {"an attachment only", [&](TFormEMail& f) { f.ListBoxAttach->addItem(attachment); }, true},
      {"a text opened from its file",
       [&](TFormEMail& f) {
         fake.FileDialogs.Answers = {stored};
         f.btnBodyOpenClick();
       },
       false},
      {"a text opened and typed on",
       [&](TFormEMail& f) {
         fake.FileDialogs.Answers = {stored};
         f.btnBodyOpenClick();
         f.MemoBody->appendPlainText("Mit freundlichen Grüßen");
       },
       true},
      {"a subject typed, then a text opened",
       [&](TFormEMail& f) {
         f.EditSubject->setText("Angebot April");
         fake.FileDialogs.Answers = {stored};
         f.btnBodyOpenClick();
       },
       true},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.What);
    TFormEMail f;
    f.show();
    // Cleared before the preparation, because the "sent" state compares the boxes of its own send
    // with a list of one.
    fake.Messages.Boxes.clear();
    state.Before(f);
    // Cleared a second time, so that boxes from the preparation do not count as a question at the
    // close.
    fake.Messages.Boxes.clear();
    // Set for the states without a question too: an unexpected one is then answered with "Nein",
    // the window still closes, and the comparison of the texts reports it.
    fake.Messages.Answers = {ID::NO};
    QTest::mouseClick(f.btnClose, Qt::LeftButton);
    fake.Messages.Answers.clear();
    EXPECT_EQ(fake.Messages.Texts(), state.Asks ? QStringList{question} : QStringList());
    EXPECT_FALSE(f.isVisible());
  }
}

// A text file opened over the message text asks as the close does, while the text is
// neither sent nor saved: "Ja" saves it through "Text speichern" and then loads, "Nein"
// loads, "Abbrechen" and a save cancelled keep the typed text. A text already kept, or
// none, is replaced without a question; a cancelled open dialog asks nothing.
TEST_F(EMailDialog, ATextFileOpenedOverATextNeitherSentNorSavedAsksFirst)
{
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  const QString folder = TestHome() + "/Texte/";
  const QString stored = folder + "Vorlage.txt";
  WriteFile(stored, "Sehr geehrte Frau Berger,\r\nanbei der Plan.");
  // The editor holds "\n" where the file has "\r\n".
  const QString loaded = QStringLiteral("Sehr geehrte Frau Berger,\nanbei der Plan.");
  const QString typed = QString::fromUtf8("Guten Tag,\nanbei das Angebot über 1.200 €.");
  const QString question = QString::fromUtf8(MailReplaceQuestion);
  const auto type = [&](TFormEMail& f) { f.MemoBody->setPlainText(typed); };
  // Before brings the text into its state, then the test clicks "open" once. Dialogs has a second
  // name only where "Ja" leads on to the save dialog.
  const struct {
    const char* What;
    std::function<void(TFormEMail&)> Before;
    QStringList Dialogs; // the open dialog's answer, then the save dialog's
    int Answer;          // 0: no question
    QString Memo;        // the text afterwards ("typed" for the typed one)
    QByteArray Saved;    // Entwurf.txt afterwards
  } rows[] = {
      {"typed, Abbrechen", type, {stored}, ID::CANCEL, typed, "<missing>"},
      {"typed, Nein", type, {stored}, ID::NO, loaded, "<missing>"},
      {"typed, Ja, the save dialog cancelled", type, {stored, QString()}, ID::YES, typed, "<missing>"},
      {"typed, Ja", type, {stored, folder + "Entwurf"}, ID::YES, loaded,
       "Guten Tag,\r\nanbei das Angebot \xFC" "ber 1.200 \x80."},
      {"typed, the open dialog cancelled", type, {QString()}, 0, typed, "<missing>"},
      {"nothing typed", [](TFormEMail&) {}, {stored}, 0, loaded, "<missing>"},
      {"typed, then cleared",
       [&](TFormEMail& f) {
         // The field was changed but is empty in the end, so there is nothing to lose and no
         // question is expected.
         type(f);
         f.MemoBody->clear();
       },
       {stored}, 0, loaded, "<missing>"},
      {"the text saved",
       [&](TFormEMail& f) {
         type(f);
         fake.FileDialogs.Answers = {folder + "Entwurf"};
         f.btnBodySaveClick();
       },
       {stored}, 0, loaded, "Guten Tag,\r\nanbei das Angebot \xFC" "ber 1.200 \x80."},
      {"sent",
       [&](TFormEMail& f) {
         type(f);
         Redirect(f, server);
         f.btnSendClick();
         ASSERT_EQ(fake.Messages.Texts(), QStringList{"Die Nachricht wurde erfolgreich versendet."});
       },
       {stored}, 0, loaded, "<missing>"},
      {"a text opened from its file",
       [&](TFormEMail& f) {
         fake.FileDialogs.Answers = {stored};
         f.btnBodyOpenClick();
       },
       {stored}, 0, loaded, "<missing>"},
      {"a text opened and typed on",
       [&](TFormEMail& f) {
         fake.FileDialogs.Answers = {stored};
         f.btnBodyOpenClick();
         f.MemoBody->appendPlainText("Mit freundlichen Grüßen");
       },
       {stored}, ID::CANCEL, loaded + QStringLiteral("\nMit freundlichen Grüßen"), "<missing>"},
      {"changed after the save",
       [&](TFormEMail& f) {
         // The message field is still empty when this save runs; the text typed after it is the
         // change that brings the question back.
         fake.FileDialogs.Answers = {folder + "vorher"};
         f.btnBodySaveClick();
         type(f);
       },
       {stored}, ID::NO, loaded, "<missing>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    QFile::remove(folder + "Entwurf.txt");
    TFormEMail f;
    f.show();
    Fill(f);
    // Rows start with the account, subject and recipient of Fill but no text. The subject alone
    // must not bring the question here, as the row "nothing typed" shows.
    f.MemoBody->clear();
    // Page 2 holds the message; the button has to be visible to take the mouse click below.
    f.VTabsMail->SetTabIndex(2);
    fake.Messages.Boxes.clear();
    row.Before(f);
    fake.Messages.Boxes.clear();
    // Cleared after the preparation, whose own save and open dialogs would otherwise mix into the
    // captions compared below.
    fake.FileDialogs.Calls.clear();
    fake.FileDialogs.Answers.assign(row.Dialogs.begin(), row.Dialogs.end());
    // Where no question is expected, "Abbrechen" is queued: if one came all the same, the old text
    // would stay and the check of the text would fail along with that of the boxes.
    fake.Messages.Answers = {row.Answer ? row.Answer : ID::CANCEL};
    QTest::mouseClick(f.btnBodyOpen, Qt::LeftButton);
    fake.Messages.Answers.clear();
    EXPECT_EQ(fake.Messages.Texts(), row.Answer ? QStringList{question} : QStringList());
    // The second condition keeps Last() from being called on an empty list when the expected
    // question did not come; the comparison above has then already failed.
    if (row.Answer && !fake.Messages.Boxes.empty()) {
      EXPECT_EQ(fake.Messages.Last().Flags, MB::YESNOCANCEL);
    }
    QStringList captions;
    for (const auto& call : fake.FileDialogs.Calls)
      captions << call.Caption;
    // The order is checked as well: the file to open is chosen first, then comes the question, and
    // the save dialog is last.
    QStringList dialogs{QStringLiteral("Nachricht öffnen...")};
    if (row.Dialogs.size() > 1)
      dialogs << QStringLiteral("Nachricht speichern...");
    EXPECT_EQ(captions, dialogs);
    EXPECT_EQ(f.MemoBody->toPlainText(), row.Memo);
    EXPECT_EQ(FileBytes(folder + "Entwurf.txt"), row.Saved);
    EXPECT_EQ(f.EditSubject->text(), QStringLiteral("Angebot März")) << "the subject is not the file's";
    // What stands in the window now is what closing is asked about: the loaded text
    // closes without a question, a kept typed text asks.
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::NO};
    f.btnCloseClick();
    fake.Messages.Answers.clear();
    EXPECT_FALSE(f.isVisible());
  }
}

// At a logout that lets the program ask, a message neither sent nor saved is asked about:
// "Ja" saves its text through the save dialog (cancelled there, the session stays with the
// message), "Nein" leaves it to the end.
TEST_F(EMailDialog, AMessageNeitherSentNorSavedIsAskedAboutAtTheEndOfTheSession)
{
  // The rows compare the answer given with three results: whether the session may go on to its
  // end, whether the window still holds unsaved text, and what stands in the file.
  const QString folder = TestHome() + "/Sitzung/";
  ASSERT_TRUE(QDir().mkpath(folder));
  const struct {
    const char* What;
    int Answer;
    QString SaveAs;
    TTypedInputAnswer Result;
    // "Nein" lets the session end but does not mark the text as kept, so the window still reports
    // it; only the row that saves changes this.
    bool StillHeld;
  } rows[] = {
      {"Ja, saved", ID::YES, folder + "Entwurf", TTypedInputAnswer::Go, false},
      {"Ja, the save dialog cancelled", ID::YES, QString(), TTypedInputAnswer::Stay, true},
      {"Nein", ID::NO, QString(), TTypedInputAnswer::Go, true},
      {"Abbrechen", ID::CANCEL, QString(), TTypedInputAnswer::Stay, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    QFile::remove(folder + "Entwurf.txt");
    TFormEMail f;
    f.setWindowModality(Qt::ApplicationModal); // as the runner's exec() shows it
    f.show();
    f.SetGroupMailList({"Bernd#bernd@example.org"});
    EXPECT_TRUE(WindowsWithTypedInput().isEmpty()) << "a window without a message is not asked about";
    f.MemoBody->setPlainText("Bitte um Rückruf.");
    // The message text makes the window appear in the list; a moment before, with just a
    // recipient, it did not.
    ASSERT_EQ(WindowsWithTypedInput(), QList<QWidget*>{&f});
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {row.Answer};
    fake.FileDialogs.Calls.clear();
    fake.FileDialogs.Answers = {row.SaveAs};
    EXPECT_EQ(AskAboutTypedInput(WindowsWithTypedInput()), row.Result);
    fake.Messages.Answers.clear();
    EXPECT_EQ(fake.Messages.Texts(), QStringList{TypedInputQuestion("E-Mail")});
    // The save dialog opens for both "Ja" rows, whether it is then cancelled or not.
    EXPECT_EQ(fake.FileDialogs.Calls.size(), row.Answer == ID::YES ? 1u : 0u);
    EXPECT_EQ(f.HoldsTypedInput(), row.StillHeld);
    // Asking does not close the window in any of the rows, not even where the session may end.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(FileBytes(folder + "Entwurf.txt"),
              row.SaveAs.isEmpty() ? QByteArray("<missing>") : QByteArray("Bitte um R\xFC" "ckruf."));
    // In the rows where the text is still held, the close asks its own question; "Nein" gets past
    // it.
    fake.Messages.Answers = {ID::NO};
    f.close();
    fake.Messages.Answers.clear();
  }
}

// The picker compares name and address together without regard to letter case, and what is already
// in the list is not added again. The count label has three forms: none, one and several.
TEST_F(EMailDialog, RecipientRulesAndCounts)
{
  TContactData a;
  a.IDNr = "000001";
  a.FirstName = "Anna";
  a.LastName = "Berg";
  a.EMail = "anna@example.org";
  SaveContactRecord(a, a.IDNr);
  TFormEMail f;
  // Has to be set before show(), which takes the single recipient of a contact into the list.
  f.ContactMailStr = "Bernd#bernd@example.org";
  f.show();
  EXPECT_EQ(f.ListBoxTo->Items(), QStringList{"Bernd#bernd@example.org"});
  EXPECT_EQ(f.LabelListBoxToCount->text(), QStringLiteral("1 Empfänger vorhanden"));

  // Queues a handler for the next dialog and then clicks "add", which opens it. The handler shows
  // the picker, makes the choice, presses OK and returns the result as the dialog runner would. It
  // keeps its own copy of choose because it is called later, from inside the click.
  auto pick = [&](std::function<void(TFormEMailAdd&)> choose) {
    fake.Dialogs.Push([choose](QDialog& d) {
      // The cast to a reference throws if another dialog than the picker is opened, so a wrong
      // dialog cannot go unnoticed.
      auto& p = dynamic_cast<TFormEMailAdd&>(d);
      p.show();
      choose(p);
      p.btnOKClick();
      return p.result();
    });
    f.btnToListAddClick();
  };
  pick([](TFormEMailAdd& p) { p.ListBoxAdresses->item(0)->setSelected(true); });
  pick([](TFormEMailAdd& p) { p.ListBoxAdresses->item(0)->setSelected(true); });
  EXPECT_EQ(f.ListBoxTo->Items(), (QStringList{"Bernd#bernd@example.org", "Anna Berg#anna@example.org"}))
      << "the same contact twice gives one item";
  pick([](TFormEMailAdd& p) {
    p.CheckAnyAdress->SetChecked(true);
    p.EditAnyToName->setText("BERND");
    p.EditAnyToAdress->setText("BERND@EXAMPLE.ORG");
  });
  EXPECT_EQ(f.ListBoxTo->count(), 2) << "letter case is ignored";
  pick([](TFormEMailAdd& p) {
    p.CheckAnyAdress->SetChecked(true);
    p.EditAnyToName->setText("Büro");
    p.EditAnyToAdress->setText("bernd@example.org");
  });
  EXPECT_EQ(f.ListBoxTo->count(), 3) << "the same address under another name is a second item";
  EXPECT_EQ(f.LabelListBoxToCount->text(), QStringLiteral("3 Empfänger vorhanden"));

  // The first and the last of three are chosen, with one kept between them: removing item 0 moves
  // the last one to index 1, so a deletion that went by the old numbers would miss it.
  f.ListBoxTo->item(0)->setSelected(true);
  f.ListBoxTo->item(2)->setSelected(true);
  f.Timer1Timer();
  EXPECT_TRUE(f.btnToListDelete->Enabled());
  // "Nein" first, to show that nothing is removed before the question is answered; the selection
  // stays for the second try.
  fake.Messages.Answers = {ID::NO};
  f.btnToListDeleteClick();
  EXPECT_EQ(f.ListBoxTo->count(), 3);
  fake.Messages.Answers = {ID::YES};
  f.btnToListDeleteClick();
  EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Gewählte Empfänger aus der Liste entfernen?"));
  EXPECT_EQ(f.ListBoxTo->Items(), QStringList{"Anna Berg#anna@example.org"});
  f.ListBoxTo->clear();
  // The list was emptied directly, past the window's own methods; this call with no recipients is
  // what the label is checked after.
  f.SetGroupMailList({});
  EXPECT_EQ(f.LabelListBoxToCount->text(), QStringLiteral("Kein Empfänger vorhanden"));
  f.close();
}

TEST_F(EMailDialog, GroupMailListReplacesTheRecipientsOnTheirTab)
{
  // As the group-mail command opens it: no single recipient, tab "Empfänger", the lines.
  TFormEMail f;
  // Tab and recipients are both set before show(), and the checks after it show that the opening
  // leaves them alone.
  f.VTabsMail->SetTabIndex(1);
  // Anna stands in the list twice on purpose: unlike additions through the picker, a group list is
  // taken line by line without looking for duplicates.
  f.SetGroupMailList({"Anna#anna@example.org", "Bernd#bernd@example.org", "Anna#anna@example.org"});
  f.show();
  EXPECT_TRUE(f.PanelMailTo->isVisible());
  EXPECT_FALSE(f.PanelAccount->isVisible());
  EXPECT_EQ(f.ListBoxTo->Items(),
            (QStringList{"Anna#anna@example.org", "Bernd#bernd@example.org", "Anna#anna@example.org"}))
      << "duplicates kept";
  EXPECT_EQ(f.LabelListBoxToCount->text(), QStringLiteral("3 Empfänger vorhanden"));
  f.close();
}

TEST_F(EMailDialog, PickerListsContactsWithAnAddressAndEnablesOk)
{
  // The contacts cover the ways an item's name is formed and the borderline between an address and
  // none.
  const struct {
    const char *Id, *Firma, *First, *Last, *Mail;
  } contacts[] = {
      {"000001", "", "Anna", "Berg", "anna@example.org"},
      {"000002", "", "", "", "   "},             // blanks-only address, no names
      {"000003", "", "Carla", "", "carla@example.org"}, // first name only
      {"000004", "  Muster GmbH ", "X", "Y", "info@muster.de"},
      {"000005", "", "Ohne", "Adresse", ""},
  };
  for (const auto& c : contacts) {
    TContactData d;
    d.IDNr = c.Id;
    d.Firma = c.Firma;
    d.FirstName = c.First;
    d.LastName = c.Last;
    d.EMail = c.Mail;
    SaveContactRecord(d, d.IDNr);
  }
  TFormEMailAdd p;
  p.show();
  // Four of five are listed. An address of blanks counts as one and is not trimmed, an empty one
  // drops the contact. First and last name are joined by a blank, which stays behind "Carla " when
  // the last name is missing; without either there is none. A company takes the place of the names
  // and is trimmed.
  EXPECT_EQ(p.ListBoxAdresses->Items(), (QStringList{"Anna Berg#anna@example.org", "#   ", "Carla #carla@example.org",
                                                     "Muster GmbH#info@muster.de"}));
  EXPECT_EQ(p.LabelAdresses->text(), QStringLiteral("4 eMail-Kontakte gefunden"));
  p.Timer1Timer();
  // The buttons follow the timer's handler, so it is called again after each change before the
  // state of OK is read.
  EXPECT_FALSE(p.btnOK->Enabled());
  p.ListBoxAdresses->item(1)->setSelected(true);
  p.Timer1Timer();
  EXPECT_TRUE(p.btnOK->Enabled());
  // Ticking the free address locks the list, and OK then depends on the two fields, although a
  // contact is still selected.
  p.CheckAnyAdress->SetChecked(true);
  p.Timer1Timer();
  EXPECT_FALSE(p.ListBoxAdresses->isEnabled());
  EXPECT_FALSE(p.btnOK->Enabled());
  // A name alone is not enough; OK waits until the address is there too.
  p.EditAnyToName->setText("Dora");
  p.Timer1Timer();
  EXPECT_FALSE(p.btnOK->Enabled());
  p.EditAnyToAdress->setText("dora@example.org");
  p.Timer1Timer();
  EXPECT_TRUE(p.btnOK->Enabled());
  // The free entry alone is returned; the contact still selected in the locked list does not join
  // it.
  EXPECT_EQ(p.ChosenItems(), QStringList{"Dora#dora@example.org"});
  EXPECT_EQ(p.EditAnyToName->maxLength(), 60);
  p.btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1015});
}

TEST_F(EMailDialog, AccountImportTakesTheChosenRowAndEmptiesThePassword)
{
  // The profile's path is relative to the folder of profiles.ini, so the settings are looked for
  // in .thunderbird/abc.default/prefs.js.
  WriteFile(TestHome() + "/.thunderbird/profiles.ini",
            "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\nDefault=1\n");
  // The first account has an incoming server but no SMTP server, and no default one is named; the
  // second has an SMTP server but no incoming one. Between them they show both gaps.
  WriteFile(TestHome() + "/.thunderbird/abc.default/prefs.js",
            "user_pref(\"mail.accountmanager.accounts\", \"account1,account2\");\n"
            "user_pref(\"mail.account.account1.identities\", \"id1\");\n"
            "user_pref(\"mail.account.account1.server\", \"server1\");\n"
            "user_pref(\"mail.identity.id1.fullName\", \"Anna Berg\");\n"
            "user_pref(\"mail.identity.id1.useremail\", \"anna@example.org\");\n"
            "user_pref(\"mail.server.server1.hostname\", \"pop.example.org\");\n"
            "user_pref(\"mail.server.server1.userName\", \"anna\");\n"
            "user_pref(\"mail.account.account2.identities\", \"id2\");\n"
            "user_pref(\"mail.account.account2.server\", \"server2\");\n"
            "user_pref(\"mail.identity.id2.fullName\", \"Büro\");\n"
            "user_pref(\"mail.identity.id2.useremail\", \"buero@example.org\");\n"
            "user_pref(\"mail.identity.id2.smtpServer\", \"smtp2\");\n"
            "user_pref(\"mail.smtpserver.smtp2.hostname\", \"smtp.example.org\");\n");
  TFormEMail f;
  f.show();
  // Old values in the fields, so that the import can be seen to overwrite or keep them.
  f.EditHost->setText("alt.example.org");
  f.EditPassword->setText("geheim");
  f.VCheckSSL->SetChecked(true);
  // Both accounts are imported one after the other into the same window; the checks behind the
  // loop therefore expect the second.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    // The row is copied into the handler, which runs later, inside btnOExImportClick.
    fake.Dialogs.Push([row](QDialog& d) {
      auto& imp = dynamic_cast<TFormOExImport&>(d);
      imp.show();
      EXPECT_EQ(imp.LabelOExCount->text(), QStringLiteral("Es wurden 2 eMail-Konten gefunden"));
      imp.Timer1Timer();
      EXPECT_FALSE(imp.btnOK->Enabled());
      imp.VListViewOExData->topLevelItem(row)->setSelected(true);
      imp.Timer1Timer();
      EXPECT_TRUE(imp.btnOK->Enabled());
      imp.btnOKClick();
      return imp.result();
    });
    f.btnOExImportClick();
    EXPECT_TRUE(f.EditPassword->text().isEmpty());
    EXPECT_TRUE(f.VCheckSSL->Checked()) << "an account without port keeps the SSL box";
  }
  EXPECT_EQ(f.EditFrom->text(), "buero@example.org");
  EXPECT_EQ(f.EditFromName->text(), QStringLiteral("Büro"));
  EXPECT_EQ(f.EditHost->text(), "smtp.example.org");
  f.EditPassword->setText("x");
  fake.Dialogs.Push([](QDialog& d) {
    auto& imp = dynamic_cast<TFormOExImport&>(d);
    imp.show();
    imp.VListViewOExData->topLevelItem(0)->setSelected(true);
    imp.btnOKClick();
    return imp.result();
  });
  f.btnOExImportClick();
  // The field held smtp.example.org from the import before. Emptying it keeps the server of one
  // account from being combined with the user of another.
  EXPECT_TRUE(f.EditHost->text().isEmpty()) << "no SMTP server empties the field";
  // The user comes from the incoming server of this account, the one place where the file names
  // it.
  EXPECT_EQ(f.EditUser->text(), "anna");
  // The dialog is answered with a cancel and no handler runs; the password, which a real import
  // empties, shows that nothing was taken over.
  fake.Dialogs.PushResult(MR::Cancel);
  f.EditPassword->setText("bleibt");
  f.btnOExImportClick();
  EXPECT_EQ(f.EditPassword->text(), "bleibt");
  f.close();
}

TEST_F(EMailDialog, PasswordLivesInTheKeyringNeverInTheOwnDataFile)
{
  // An old file still holding the password: it moves to the keyring.
  StoreAccount("alt-geheim");
  {
    TFormEMail f;
    f.show();
    EXPECT_EQ(f.EditPassword->text(), "alt-geheim");
    // Loading again replaces the values in memory with those on disk, so the empty password is a
    // statement about the file.
    LoadOwnData();
    EXPECT_TRUE(OwnData.Password.isEmpty());
    // Secrets are found by host and user together, the values that StoreAccount put into the
    // record.
    EXPECT_EQ(fake.Keyring.Find("smtp.example.org", "anna"), "alt-geheim");
    // A search through the raw bytes also finds the password in a place of the file that is not
    // read back as the password field.
    EXPECT_FALSE(FileBytes(OwnDataFileName).contains("alt-geheim"));
    // The tick decides at the close whether the typed password is kept; without it the close
    // removes the stored one, as the second window below shows.
    f.VCheckPassword->SetChecked(true);
    f.EditPassword->setText("neu");
    f.close();
  }
  EXPECT_EQ(fake.Keyring.Find("smtp.example.org", "anna"), "neu");
  LoadOwnData();
  EXPECT_TRUE(OwnData.Password.isEmpty());
  {
    TFormEMail f;
    f.show();
    EXPECT_EQ(f.EditPassword->text(), "neu");
    f.VCheckPassword->SetChecked(false);
    f.close();
  }
  EXPECT_TRUE(fake.Keyring.Find("smtp.example.org", "anna").isEmpty()) << "unchecking forgets it";
  LoadOwnData();
  EXPECT_TRUE(OwnData.Password.isEmpty());
}

// A password the server refused (535) stays out of the keyring and the record: the one
// that worked is there at the next opening. Against the real GNOME Keyring on a private
// bus, and on a desktop without keyring, where the record holds the password.
TEST_F(EMailDialog, APasswordTheServerRefusedNeverReplacesTheOneThatWorked)
{
  // Two passes, with a keyring and without. In each the wrong password is sent first and the right
  // one after it, and the opening of the second window shows which one survived.
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  // The order counts: the bus has to be up before the keyring service starts on it, and both
  // before the client object is made. Being declared first, the bus is also the last of them to be
  // destroyed.
  TPrivateKeyringBus bus;
  ASSERT_FALSE(bus.Address.isEmpty());
  ASSERT_TRUE(bus.StartKeyring());
  TSecretKeyring gnome;
  ASSERT_TRUE(gnome.Available());
  IKeyring* const own = Services().Keyring;
  // An ASSERT may leave the test early, so a guard puts the fixture's keyring back on every way
  // out. It is declared after gnome and so runs before that object is destroyed.
  const auto restore = qScopeGuard([&] { Services().Keyring = own; });
  {
    TMailSettings s;
    s.Check = true;
    // No copy to the sender, so a send has just the one recipient.
    s.Reply = false;
    SaveMailSettingsFile(s);
  }
  for (const bool keyring : {true, false}) {
    SCOPED_TRACE(keyring ? "GNOME Keyring" : "no keyring");
    // Matters for the second pass alone; in the first the service pointer leads to the real
    // keyring and the fake is not asked.
    fake.Keyring.Unavailable = true;
    Services().Keyring = keyring ? static_cast<IKeyring*>(&gnome) : &fake.Keyring;
    // The saved account with the password that works.
    LoadOwnData();
    OwnData.From = "anna@example.org";
    OwnData.FromName = "Anna Berg";
    OwnData.Host = "localhost";
    OwnData.User = "anna";
    // The working password starts in the place the pass is about: in the keyring, with the record
    // empty, or in the record itself.
    OwnData.Password = keyring ? QString() : QStringLiteral("geheim");
    SaveOwnData();
    if (keyring) {
      ASSERT_TRUE(gnome.Store("localhost", "anna", "geheim"));
    }
    // One whole visit to the window: open, check the stored password, type another, send, close,
    // and hand back the text of the last box. It returns a value, so it can use EXPECT but not
    // ASSERT, which needs a function without one.
    auto send = [&](const QString& password) {
      TFormEMail f;
      f.show();
      // In the second call of a pass this is the main check: the wrong password was typed and the
      // window closed, and the right one is still offered.
      EXPECT_EQ(f.EditPassword->text(), "geheim") << "the one that worked";
      f.EditPassword->setText(password);
      f.EditSubject->setText("Angebot");
      f.SetGroupMailList({"Bernd#bernd@example.org"});
      Redirect(f, server);
      fake.Messages.Boxes.clear();
      f.btnSendClick();
      const QString box = fake.Messages.Boxes.empty() ? QString() : fake.Messages.Last().Text;
      // After a failed send the close asks about the message; the account is what counts.
      fake.Messages.Answers = {ID::NO};
      f.close();
      fake.Messages.Answers.clear();
      EXPECT_FALSE(f.isVisible());
      return box;
    };
    const QString refused = send("falsch");
    EXPECT_TRUE(refused.startsWith("Fehler beim Versenden der Nachricht!\nDer Server hat die Anmeldung abgelehnt"))
        << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("\nDas abgelehnte Passwort wird nicht gespeichert.")) << refused.toStdString();
    LoadOwnData();
    if (keyring) {
      EXPECT_EQ(gnome.Find("localhost", "anna"), "geheim") << "the keyring after the refusal";
      EXPECT_TRUE(OwnData.Password.isEmpty());
    } else {
      EXPECT_EQ(OwnData.Password, "geheim") << "the record after the refusal";
    }
    // Holds for both passes: the refused password must not reach the record, whichever place
    // normally keeps it.
    EXPECT_FALSE(FileBytes(OwnDataFileName).contains("falsch"));
    // The kept one still works; sending with it keeps it.
    EXPECT_EQ(send("geheim"), "Die Nachricht wurde erfolgreich versendet.");
    if (keyring) {
      EXPECT_EQ(gnome.Find("localhost", "anna"), "geheim");
    }
    // The server lives through both passes, so the one message of the second pass makes the total
    // 2; refused logins add none.
    EXPECT_EQ(server.MessageCount(), keyring ? 1 : 2);
  }
  // Two passes with two sends each make four logins. A higher number would mean that a refused
  // password was tried again within one send.
  EXPECT_EQ(server.Log().filter("AUTH").size(), 4) << server.Log().join('\n').toStdString();
}

// With "copy to sender" on and the sender's address refused as a recipient (550), the
// contacts get the message; the box and the protocol say who did not. When the server
// refuses every recipient, nothing is sent and the box names them.
TEST_F(EMailDialog, RefusedRecipientsAreNamedAndTheOthersGetTheMessage)
{
  // The reply the server gives for a refused address; %1 is filled with the address, and the box
  // must show it word for word.
  const QString reply = "550 5.1.1 <%1>: Recipient address rejected: User unknown";
  {
    // The second argument lists the addresses this server refuses as recipients; others are
    // accepted.
    TSmtpTestServer server(TSmtpTestServer::TMode::StartTls, {"anna@example.org"});
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    TFormEMail f;
    f.show();
    Fill(f);
    f.SetGroupMailList({"Bernd#bernd@example.org", "Carla#carla@example.org"});
    // Adds Anna as a third recipient, the one who is refused, while the two contacts are accepted.
    f.VCheckReplyTo->SetChecked(true);
    // Without the message text the entry has a fixed length of five lines, so the note about the
    // refused recipient can be looked for at index 4.
    f.VCheckProtocolText->SetChecked(false);
    Redirect(f, server);
    fake.Messages.Boxes.clear();
    f.btnSendClick();
    EXPECT_EQ(fake.Messages.Texts(),
              QStringList{"Die Nachricht wurde versendet, aber nicht an alle Empfänger.\n\n"
                          "Der Server hat diese Empfänger abgelehnt, sie haben die Nachricht nicht erhalten:\n"
                          "Anna Berg <anna@example.org> (Kopie an den Absender)\n    Server: " +
                          reply.arg("anna@example.org")});
    ASSERT_EQ(server.MessageCount(), 1);
    EXPECT_EQ(server.Envelope(0)["to"].toArray().toVariantList(), (QVariantList{"bernd@example.org", "carla@example.org"}));
    ASSERT_EQ(f.Protocol().size(), 1u);
    const TProtocolNode& entry = f.Protocol().back();
    ASSERT_EQ(entry.Children.size(), 5u);
    // The number counts the contacts of the list, Bernd and Carla, and not the copy to the sender.
    EXPECT_EQ(entry.Children.at(1).Text, "Empfänger: 2");
    EXPECT_EQ(entry.Children.at(4).Text, "Nicht erhalten: Anna Berg <anna@example.org> (Kopie an den Absender)");
    EXPECT_TRUE(FileBytes(Dir + "Marlevio.mpr").contains(
        "\tBetreff: Angebot M\xE4rz\r\n\tNicht erhalten: Anna Berg <anna@example.org> (Kopie an den Absender)\r\n"));
    f.close();
  }
  // The wording depends on how many were tried: a single refused recipient is spoken of in the
  // singular, several with "alle". Anna is refused by the server in both rows but is a recipient
  // only where Copy is set.
  const struct {
    const char* Why;
    QStringList Recipients;
    bool Copy;
    QString Box;
  } rows[] = {
      {"the only recipient", {"Bernd#bernd@example.org"}, false,
       "Fehler beim Versenden der Nachricht!\nDer Server hat den Empfänger abgelehnt:\nBernd <bernd@example.org>\n"
       "    Server: " + reply.arg("bernd@example.org")},
      {"every recipient", {"Bernd#bernd@example.org"}, true,
       "Fehler beim Versenden der Nachricht!\nDer Server hat alle Empfänger abgelehnt, die Nachricht wurde an "
       "niemanden versendet:\nBernd <bernd@example.org>\n    Server: " + reply.arg("bernd@example.org") +
       "\nAnna Berg <anna@example.org> (Kopie an den Absender)\n    Server: " + reply.arg("anna@example.org")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    TSmtpTestServer server(TSmtpTestServer::TMode::StartTls, {"bernd@example.org", "anna@example.org"});
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    TFormEMail f;
    f.show();
    Fill(f);
    f.SetGroupMailList(row.Recipients);
    f.VCheckReplyTo->SetChecked(row.Copy);
    Redirect(f, server);
    fake.Messages.Boxes.clear();
    f.btnSendClick();
    EXPECT_EQ(fake.Messages.Texts(), QStringList{row.Box});
    EXPECT_EQ(server.MessageCount(), 0);
    EXPECT_EQ(f.Protocol().size(), 1u) << "only the entry of the partial send above";
    f.close();
  }
}

// The record lets go of the password only once the keyring has it: a keyring that refuses
// and a desktop without one leave it in the file, and the note says where it is.
TEST_F(EMailDialog, APasswordTheKeyringDoesNotTakeStaysInTheOwnDataFile)
{
  // Two ways in which a keyring can fail to take a secret, with the note expected for each.
  struct {
    const char* Case;
    bool Unavailable, Refuses;
    const char* Note;
  } rows[] = {{"refusing keyring", false, true, KeyringRefusedNote}, {"no keyring", true, false, NoKeyringNote}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Case);
    // The fake keyring serves the whole test, so its secrets and switches are set anew for each
    // row before the account is stored.
    fake.Keyring.Secrets.clear();
    fake.Keyring.Unavailable = row.Unavailable;
    fake.Keyring.Refuses = row.Refuses;
    StoreAccount("alt-geheim");
    {
      TMailSettings s;
      // The saved tick makes the window open with "Passwort speichern" on, so the close keeps what
      // is typed.
      s.Check = true;
      SaveMailSettingsFile(s);
    }
    {
      TFormEMail f;
      f.show();
      EXPECT_EQ(f.EditPassword->text(), "alt-geheim");
      // Opening the window is the moment when a password would move to the keyring; the record on
      // disk must still have it.
      LoadOwnData();
      EXPECT_EQ(OwnData.Password, "alt-geheim") << "kept at the opening";
      EXPECT_TRUE(f.LabelNoKeyring->isVisible());
      EXPECT_EQ(f.LabelNoKeyring->text(), QString::fromUtf8(row.Note));
      EXPECT_TRUE(f.VCheckPassword->Checked());
      // The box stays usable without a keyring, because there is still a place where the password
      // can be kept.
      EXPECT_TRUE(f.VCheckPassword->Enabled());
      f.EditPassword->setText("neu");
      f.close();
    }
    LoadOwnData();
    EXPECT_EQ(OwnData.Password, "neu") << "kept at the close";
    EXPECT_TRUE(fake.Keyring.Secrets.empty());
    {
      // The second opening reads the password back from the record and then, without the tick,
      // removes it from there as well.
      TFormEMail f;
      f.show();
      EXPECT_EQ(f.EditPassword->text(), "neu");
      f.VCheckPassword->SetChecked(false);
      f.close();
    }
    LoadOwnData();
    EXPECT_TRUE(OwnData.Password.isEmpty()) << "unchecking still forgets it";
  }

  // Once the keyring takes it, it leaves the file and the note goes.
  fake.Keyring.Unavailable = false;
  fake.Keyring.Refuses = false;
  // The password is put into the record again, since the window of the last row has removed it.
  StoreAccount("alt-geheim");
  TFormEMail f;
  f.show();
  LoadOwnData();
  EXPECT_TRUE(OwnData.Password.isEmpty());
  EXPECT_EQ(fake.Keyring.Find("smtp.example.org", "anna"), "alt-geheim");
  EXPECT_FALSE(f.LabelNoKeyring->isVisible());
  f.close();
}

// Without a keyring the record holds the password, one byte per character: one with a
// letter outside the code page is refused with a word that does not name it, and the
// record keeps the one it had.
TEST_F(EMailDialog, APasswordTheFileCannotHoldIsRefusedWithoutAKeyring)
{
  // Without the keyring the record is the only place left, and its code page sets the limit on
  // what can be kept.
  fake.Keyring.Unavailable = true;
  StoreAccount("alt-geheim");
  {
    TFormEMail f;
    f.show();
    f.VCheckPassword->SetChecked(true); // "Passwort speichern"
    // "Ł" and "ź" have no place in the code page, while "ó" has; one such letter is enough for the
    // refusal.
    f.EditPassword->setText(QString::fromUtf8("Łódź-Kennwort"));
    f.close();
  }
  // The comparison covers the whole list: the refusal is the single box, and the close goes
  // through without a question.
  EXPECT_EQ(fake.Messages.Texts(), QStringList{QString::fromUtf8(MailPasswordRefusedText)});
  LoadOwnData();
  EXPECT_EQ(OwnData.Password, "alt-geheim");
}

TEST_F(EMailDialog, SettingsDefaultsAndTheirFile)
{
  {
    // The folder was emptied, so this window shows the state before a user has saved settings of
    // their own.
    TFormEMail f;
    f.show();
    EXPECT_FALSE(f.VCheckPassword->Checked());
    EXPECT_TRUE(f.VCheckReplyTo->Checked());
    EXPECT_FALSE(f.VCheckReceipt->Checked());
    EXPECT_TRUE(f.VCheckProtocol->Checked());
    EXPECT_TRUE(f.VCheckProtocolText->Checked());
    EXPECT_FALSE(f.VCheckSSL->Checked());
    f.VCheckReceipt->SetChecked(true);
    f.VCheckSSL->SetChecked(true);
    f.VCheckProtocol->SetChecked(false);
    // The box for the text depends on the one for the protocol; the timer's handler locks it when
    // the protocol is off.
    f.Timer1Timer();
    EXPECT_FALSE(f.VCheckProtocolText->Enabled());
    f.close();
  }
  const QString ini = QString::fromUtf8(FileBytes(IniFileName));
  EXPECT_TRUE(ini.contains("[EMAIL]"));
  // Three values were changed and Reply was not: the file gets the untouched settings too, not
  // just the changes.
  EXPECT_TRUE(ini.contains("Receipt=1") && ini.contains("SSL=1") && ini.contains("Proto=0") && ini.contains("Reply=1"))
      << ini.toStdString();
  // A new window has to take its state from the file, since nothing of the first one is left.
  TFormEMail f;
  f.show();
  EXPECT_TRUE(f.VCheckReceipt->Checked());
  EXPECT_TRUE(f.VCheckSSL->Checked());
  f.close();
}

// The protocol is worked with the mouse: a click takes an entry or a line (and with it the
// copy and delete buttons); a click on the "+" drawn before an entry opens it, on its "–"
// closes it, as the sign promises.
// Changing pages leaves the window as large as it was: it grew with every change before.
TEST_F(EMailDialog, ChangingPagesKeepsTheWindowSize)
{
  TFormEMail f;
  f.show();
  // The size is read when the window is really on screen; before that the layout may still change
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QSize size = f.size();
  const char* const names[] = {"eMail-Konto", "Empfänger", "Nachricht", "Einstellungen", "Protokoll"};
  // All 25 ordered pairs, those from a page to itself included, because the size could depend on
  // which page was left as well as on which is entered.
  for (int from = 0; from < 5; ++from)
    for (int to = 0; to < 5; ++to) {
      SCOPED_TRACE(std::string(names[from]) + " -> " + names[to]);
      f.VTabsMail->SetTabIndex(from);
      // Layout requests wait in the event queue. Without handling them here, a change of size
      // would come after the comparison and stay unseen.
      QCoreApplication::processEvents();
      f.VTabsMail->SetTabIndex(to);
      QCoreApplication::processEvents();
      EXPECT_EQ(f.size(), size);
      EXPECT_EQ(f.PanelAccount->isVisible(), to == 0);
      EXPECT_EQ(f.PanelMailBody->isVisible(), to == 2);
      EXPECT_EQ(f.PanelProtocol->isVisible(), to == 4);
    }
  f.close();
}

TEST_F(EMailDialog, ProtocolEntriesAreTakenAndOpenedWithTheMouse)
{
  // Lines at the margin become entries, lines behind a TAB their children: the first entry has
  // four, the second one.
  WriteFile(Dir + "Marlevio.mpr", "01.03.2026 09:05:07\r\n\tAbsender: a\r\n\tEmpf\xE4nger: b\r\n\tDateianhang: c\r\n"
                                  "\tBetreff: d\r\n02.03.2026 10:00:00\r\n\tAbsender: e\r\n");
  TFormEMail f;
  f.show();
  // The page must be showing, or its items have no usable places to click on.
  f.VTabsMail->SetTabIndex(4);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QTreeWidget* tree = f.TreeViewProtocol;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* first = tree->topLevelItem(0);
  QTreeWidgetItem* second = tree->topLevelItem(1);
  // Gives a point in the item's row, in the middle or at a given x. It is worked out at the moment
  // of the click, since opening an entry moves those below it.
  auto at = [&](QTreeWidgetItem* item, int x = -1) {
    const QRect r = tree->visualItemRect(item);
    return QPoint(x < 0 ? r.center().x() : x, r.center().y());
  };
  // The steps build on one another and must stay in this order: the line clicked in the third is
  // visible because the second opened the entry. An x of 8 is at the left edge, where the sign is
  // drawn; the other clicks hit the middle of the row.
  const struct {
    const char* what;
    std::function<void()> act;
    QTreeWidgetItem* current;
    bool firstOpen;
  } steps[] = {
      {"click on the second entry", [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(second)); },
       second, false},
      {"click on the \"+\" of the first opens it",
       [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(first, 8)); }, first, true},
      {"click on a line of the open entry",
       [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(first->child(3))); }, first->child(3), true},
      {"click on the \"–\" closes it", [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(first, 8)); },
       first, false},
      {"click on the \"+\" opens it again",
       [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(first, 8)); }, first, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    f.Timer1Timer();
    EXPECT_EQ(tree->currentItem(), s.current);
    EXPECT_TRUE(s.current->isSelected());
    EXPECT_EQ(first->isExpanded(), s.firstOpen);
    // The buttons are enabled for a line as they are for an entry, because both act on the whole
    // entry the line belongs to.
    EXPECT_TRUE(f.btnCopyProtocol->Enabled());
    EXPECT_TRUE(f.btnDeleteProtocol->Enabled());
    // Left of a selected line the indent stays white, as for every other line.
    if (s.current->parent()) {
      const QImage shot = tree->viewport()->grab().toImage();
      // A point 4 pixels from the left edge at the height of the selected line, which lies in the
      // indent and not in the text.
      EXPECT_EQ(shot.pixelColor(QPoint(4, at(s.current).y())), QColor(Qt::white));
    }
  }
  f.close();
}

TEST_F(EMailDialog, ProtocolSurvivesDamageAndDeletesWholeEntries)
{
  // The first entry has a line behind three TABs and no subject line. The extra TABs must not make
  // a deeper level: the line is a child like the others.
  WriteFile(Dir + "Marlevio.mpr", "01.01.2026 10:00:00\r\n\t\t\tAbsender: a\r\n\tEmpf\xE4nger: 2\r\n\tDateianh\xE4nge: 0\r\n"
                                  "02.01.2026 11:00:00\r\n\tAbsender: b\r\n");
  TFormEMail f;
  f.show();
  ASSERT_EQ(f.TreeViewProtocol->topLevelItemCount(), 2);
  QTreeWidgetItem* line = f.TreeViewProtocol->topLevelItem(0)->child(2);
  // A line inside the entry is chosen, not its head; copying and deleting still apply to the entry
  // as a whole.
  f.TreeViewProtocol->setCurrentItem(line);
  f.Timer1Timer();
  EXPECT_TRUE(f.btnDeleteProtocol->Enabled());
  f.btnCopyProtocolClick();
  // The copy has the time and all lines without their TABs, the extra ones of the damaged line
  // included.
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("01.01.2026 10:00:00\r\nAbsender: a\r\nEmpfänger: 2\r\nDateianhänge: 0\r\n"));
  fake.Messages.Answers = {ID::YES};
  EXPECT_TRUE(f.TreeViewProtocolKeyDown(Qt::Key_Delete));
  // The question quotes the entry's time and its third line, the one about attachments.
  EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Sollen der gewählte Protokoll-Eintrag gelöscht werden?\n\n"
                                                      "Datum: 01.01.2026 10:00:00\nDateianhänge: 0"));
  ASSERT_EQ(f.TreeViewProtocol->topLevelItemCount(), 1);
  // The file is written anew right after the deletion, without waiting for the close.
  EXPECT_EQ(FileBytes(Dir + "Marlevio.mpr"), "02.01.2026 11:00:00\r\n\tAbsender: b\r\n");
  // An entry with too few children still asks, with an empty attachment line.
  f.TreeViewProtocol->setCurrentItem(f.TreeViewProtocol->topLevelItem(0));
  fake.Messages.Answers = {ID::NO};
  f.btnDeleteProtocolClick();
  // This entry has a single line and no third one to quote, so the question ends directly after
  // the date.
  EXPECT_TRUE(fake.Messages.Last().Text.endsWith("Datum: 02.01.2026 11:00:00\n"));
  EXPECT_EQ(f.TreeViewProtocol->topLevelItemCount(), 1);
  fake.Messages.Answers = {ID::YES};
  f.btnClearProtocolClick();
  EXPECT_EQ(f.TreeViewProtocol->topLevelItemCount(), 0);
  // Clearing leaves an empty file and does not remove it; for an absent file FileBytes would give
  // "<missing>".
  EXPECT_EQ(FileBytes(Dir + "Marlevio.mpr"), QByteArray());
  f.close();
}

TEST_F(EMailDialog, AttachmentsAndMessageFiles)
{
  // The sizes are chosen for their sum: 1536 + 512 = 2048 bytes, shown as "2,00 KB". Below 1024
  // the label counts in bytes, as with the 512 left at the end.
  WriteFile(Dir + "a.bin", QByteArray(1536, 'x'));
  WriteFile(Dir + "b.bin", QByteArray(512, 'y'));
  TFormEMail f;
  f.show();
  EXPECT_EQ(f.LabelAttachSize->text(), "0 Byte");
  fake.FileLists.Answers = {{Dir + "a.bin"}};
  f.btnAttachAddClick();
  EXPECT_EQ(fake.FileLists.Calls.back().Caption, QStringLiteral("Dateinanhang wählen..."));
  EXPECT_EQ(fake.FileLists.Calls.back().Filter, QStringLiteral("Alle Dateien (*.*)|*.*"));
  // Of these three just b.bin is added: a.bin is already in the list, and the last one does not
  // exist.
  fake.FileLists.Answers = {{Dir + "b.bin", Dir + "a.bin", Dir + "fehlt.bin"}};
  f.btnAttachAddClick();
  EXPECT_EQ(f.ListBoxAttach->count(), 2);
  EXPECT_EQ(f.LabelAttachSize->text(), QStringLiteral("2,00 KB"));
  f.ListBoxAttach->item(0)->setSelected(true);
  f.btnAttachDeleteClick();
  EXPECT_EQ(f.ListBoxAttach->count(), 1);
  EXPECT_EQ(f.LabelAttachSize->text(), QStringLiteral("512 Byte"));

  f.MemoBody->setPlainText(QStringLiteral("Grüße €\nZeile 2"));
  fake.FileDialogs.Answers = {Dir + "text"};
  f.btnBodySaveClick();
  // The last line gets no line end of its own. The literal is cut after \xDF because the e that
  // follows is a hex digit.
  EXPECT_EQ(FileBytes(Dir + "text.txt"), "Gr\xFC\xDF" "e \x80\r\nZeile 2");
  f.MemoBody->clear();
  fake.FileDialogs.Answers = {Dir + "text.txt"};
  f.btnBodyOpenClick();
  EXPECT_EQ(f.MemoBody->toPlainText(), QStringLiteral("Grüße €\nZeile 2"));

  // A text the file cannot hold whole: the nearest letters, and the notice says so.
  fake.Messages.Boxes.clear();
  // Two letters are outside the code page, "ń" and "Ł". They are saved as "n" and "L", and the
  // notice gives their number.
  f.MemoBody->setPlainText(QString::fromUtf8("Dzień dobry, Łukasz"));
  fake.FileDialogs.Answers = {Dir + "polnisch"};
  f.btnBodySaveClick();
  EXPECT_EQ(FileBytes(Dir + "polnisch.txt"), "Dzien dobry, Lukasz");
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith(QString::fromUtf8("In der Textdatei können 2 Zeichen nicht gespeichert werden")));
  f.close();
}

TEST_F(EMailDialog, TextFilesOfTheDesktopAndOfOldOpenUngarbled)
{
  TFormEMail f;
  f.show();
  // The cases differ in the bytes of the file, while the text expected in the window is the same
  // for all. They run in one window, so each opening replaces the text of the one before.
  for (const TextFile::TCase& c : TextFile::Cases) {
    SCOPED_TRACE(c.Name);
    const QString name = Dir + QString::fromLatin1(c.Name) + ".txt";
    WriteFile(name, c.Bytes);
    fake.FileDialogs.Answers = {name};
    f.btnBodyOpenClick();
    EXPECT_EQ(f.MemoBody->toPlainText(), TextFile::Text());
  }
  f.close();
}

TEST_F(EMailDialog, ScreenshotsOfTheTabs)
{
  // The first entry includes an empty line of the message, written as a lone TAB, and the second a
  // number of recipients in place of a name.
  WriteFile(Dir + "Marlevio.mpr", "01.03.2026 09:05:07\r\n\tAbsender: anna@example.org (Anna Berg)\r\n"
                                  "\tEmpf\xE4nger: Bernd Kurz\r\n\tDateianhang: Plan.pdf\r\n\tBetreff: Angebot\r\n"
                                  "\tHallo Bernd,\r\n\t\r\n\tanbei der Plan.\r\n"
                                  "02.03.2026 10:00:00\r\n\tAbsender: anna@example.org (Anna Berg)\r\n"
                                  "\tEmpf\xE4nger: 3\r\n\tDateianh\xE4nge: 0\r\n\tBetreff: Einladung\r\n");
  TFormEMail f;
  f.show();
  Fill(f);
  // The third recipient has no name in front of the "#".
  f.SetGroupMailList({"Bernd Kurz#bernd@example.org", "Carla#carla@example.org", "#ohne-name@example.org"});
  f.ListBoxTo->item(1)->setSelected(true);
  // Without this variable no picture is saved, but the windows are still drawn and the checks on
  // them still run.
  const QString out = qEnvironmentVariable("MARLEVIO_SHOTS");
  for (int tab = 0; tab < 5; ++tab) {
    f.VTabsMail->SetTabIndex(tab);
    const QImage shot = f.grab().toImage();
    EXPECT_EQ(shot.size(), f.size());
    if (!out.isEmpty())
      shot.save(QStringLiteral("%1/email-tab%2.png").arg(out).arg(tab));
  }
  // The last picture of this window shows an open entry with one of its lines selected.
  f.TreeViewProtocol->topLevelItem(0)->setExpanded(true);
  f.TreeViewProtocol->setCurrentItem(f.TreeViewProtocol->topLevelItem(0)->child(1));
  if (!out.isEmpty())
    f.grab().save(out + "/email-protocol.png");
  f.close();

  // Six contacts with the numbers 000001 to 000006. The third has a company and no names, the
  // fifth a first name alone.
  for (int i = 0; i < 6; ++i) {
    TContactData c;
    c.IDNr = QStringLiteral("00000%1").arg(i + 1);
    c.FirstName = QStringList{"Anna", "Bernd", "", "Dora", "Emil", "Frieda"}.at(i);
    c.LastName = QStringList{"Berg", "Kurz", "", "Lang", "", "Neu"}.at(i);
    c.Firma = i == 2 ? "Muster GmbH" : "";
    c.EMail = QStringLiteral("kontakt%1@example.org").arg(i + 1);
    SaveContactRecord(c, c.IDNr);
  }
  TFormEMailAdd p;
  p.show();
  p.ListBoxAdresses->item(1)->setSelected(true);
  EXPECT_EQ(p.ListBoxAdresses->count(), 6);
  if (!out.isEmpty())
    p.grab().save(out + "/picker.png");

  // This profile has no IsRelative line, and its path is meant relative to the folder all the
  // same. WriteFile replaces a profiles.ini that may still be there from the import test.
  WriteFile(TestHome() + "/.thunderbird/profiles.ini", "[Profile0]\nPath=p\nDefault=1\n");
  // The identity names no SMTP server of its own; the file has a default one instead, a case the
  // import test above does not contain.
  WriteFile(TestHome() + "/.thunderbird/p/prefs.js",
            "user_pref(\"mail.accountmanager.accounts\", \"a1\");\n"
            "user_pref(\"mail.account.a1.identities\", \"i1\");\nuser_pref(\"mail.account.a1.server\", \"s1\");\n"
            "user_pref(\"mail.identity.i1.fullName\", \"Anna Berg\");\n"
            "user_pref(\"mail.identity.i1.useremail\", \"anna@example.org\");\n"
            "user_pref(\"mail.server.s1.hostname\", \"imap.example.org\");\n"
            "user_pref(\"mail.server.s1.userName\", \"anna\");\n"
            "user_pref(\"mail.smtp.defaultserver\", \"m1\");\n"
            "user_pref(\"mail.smtpserver.m1.hostname\", \"smtp.example.org\");\n");
  TFormOExImport imp;
  imp.show();
  EXPECT_EQ(imp.VListViewOExData->topLevelItemCount(), 1);
  imp.VListViewOExData->topLevelItem(0)->setSelected(true);
  if (!out.isEmpty())
    imp.grab().save(out + "/import.png");
}
