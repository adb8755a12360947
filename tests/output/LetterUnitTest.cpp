// The letter wizard, its composer panel and its text editor with the fakes: the recipient
// from a contact, the styles, the accordion, the outputs (pictures, PDF, print jobs), the
// sender and settings stored on closing, text files and the writing aids.

#include "FakeServices.h"
#include "FuncUnit.h"
#include "LetterEditorUnit.h"
#include "LetterTexts.h"
#include "LetterUnit.h"
#include "MarlevioLetterPanel.h"
#include "PrintTestSupport.h"
#include "ScratchMount.h"
#include "Services.h"
#include "TestMain.h"
#include "TextFileCases.h"
#include "TypedInput.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaPanel.h"
#include "VistaQuadButton.h"
#include "VistaQuadCap.h"
#include "VistaPopupMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>


using namespace PrintTest;

namespace {

// A contact ready to be saved. Id, last name and phone numbers vary, the rest is fixed, so the
// tests can spell out whole address blocks such as "Dr. Jens Berg", "Hafenstraße 1", "20457
// Hamburg". Title, first name and salutation are stored separately, because the address, the fax
// name and the first line of the body each use different parts.
TContactData LetterContact(const QString& id, const QString& last, const QStringList& phones)
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Category = QStringLiteral("Kunden");
  c.Priority = QStringLiteral("Normal");
  c.Title = QStringLiteral("Dr.");
  c.FirstName = QStringLiteral("Jens");
  c.LastName = last;
  c.Salutation = QStringLiteral("Sehr geehrter Herr Dr. ") + last + QLatin1Char(',');
  c.Street = QStringLiteral("Hafenstraße 1");
  c.PLZ = QStringLiteral("20457");
  c.Place = QStringLiteral("Hamburg");
  // Number i goes to field i without a check of the size, so a test must not pass more numbers
  // than TelNumbers has fields. Three is the most used here.
  for (int i = 0; i < phones.size(); ++i)
    c.TelNumbers[size_t(i)] = phones[i];
  return c;
}

// Common ground of the letter tests: one sender, three contacts, a fixed clock and known letter
// settings. The settings and OwnData are globals which the wizard writes back on closing, so the
// constructor sets them again for each test. Without that a test would start with the style or
// font the one before it left.
class Letters : public ::testing::Test {
protected:
  Letters()
  {
    // Comes before the saves below, so that the sender and the three contacts are written into the
    // fresh folder.
    FreshDataFolder();
    // The moment many expected texts are built from: "15.12.2026", "21:05:09 Uhr", the weekday
    // "Dienstag" and the proposed file name "Brief_151226". Whoever changes it has to change those
    // texts too.
    fake.Clock.Set(QDate(2026, 12, 15), QTime(21, 5, 9));
    LetterStyle = 1;
    LetterFontName = QStringLiteral("Verdana");
    LetterBelow = true;
    LetterFold = true;
    LetterAutoRoll = false;
    LetterShowAddText = false;
    LetterAddText.clear();
    OwnData = TOwnData();
    OwnData.Firma = QStringLiteral("Hansen Büro GmbH");
    OwnData.Name = QStringLiteral("Karla Hansen");
    // Password and host have no field in the wizard. They are filled here so that the closing test
    // can tell whether saving the sender keeps what the wizard does not show.
    OwnData.Password = QStringLiteral("geheim-123");
    OwnData.Host = QStringLiteral("smtp.example.org");
    SaveOwnData();
    // A copy to compare with, as some tests empty OwnData and load it again from the file.
    Stored = OwnData;
    // The contacts differ in their count of phone numbers (one, three, none), because the proposed
    // fax number depends on it.
    SaveContactRecord(LetterContact("000001", "Berg", {"040 111"}), "000001");
    SaveContactRecord(LetterContact("000002", "Claasen", {"040 211", "040 222", "040 233"}), "000002");
    SaveContactRecord(LetterContact("000003", "Dahl", {}), "000003");
  }

  // The wizard shown (so its opening ran), for the given contact.
  std::unique_ptr<TFormLetter> Wizard(const QString& contact = QString())
  {
    auto form = std::make_unique<TFormLetter>();
    // Set before show(), since the opening already fills the recipient from it. With an empty id
    // the recipient and the body stay empty.
    form->SelectedContactID = contact;
    form->show();
    return form;
  }

  // Picks a contact as a user would. The entries begin with the id, as in "000001 - Berg, Jens,
  // Hamburg", so the id is enough to find one. If none matches, the selection stays and the
  // handler runs for the old entry.
  void Choose(TFormLetter& form, const QString& id)
  {
    for (int i = 0; i < form.ComboContact->count(); ++i)
      if (form.ComboContact->itemText(i).startsWith(id))
        form.ComboContact->setCurrentIndex(i);
    // Called by hand, because setCurrentIndex() does not emit the signal QComboBox sends for a
    // choice by the user.
    form.ComboContactClick();
  }

  // An empty folder for one test. What an earlier run left is removed first, otherwise a save
  // would meet an existing file and ask about replacing it. The result ends with a slash, so that
  // file names can be appended directly.
  QString Folder(const QString& name)
  {
    const QString dir = TestHome() + QStringLiteral("/letterui/") + name + QLatin1Char('/');
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
  }

  // As a member it exists before the constructor's body sets the clock, and it outlives the forms,
  // which are local to the test bodies.
  TFakeServices fake;
  TOwnData Stored;
};

} // namespace

TEST_F(Letters, ContactChosenFillsAddressSalutationAndFaxNumber)
{
  // The fax number proposed for one, three and no phone numbers. With three the second is chosen,
  // with one the only one, and with none the box stays empty.
  const struct {
    const char* Id;
    QString Last;
    QString Fax;
    int Numbers;
  } cases[] = {
      {"000001", QStringLiteral("Berg"), QStringLiteral("040 111"), 1},
      {"000002", QStringLiteral("Claasen"), QStringLiteral("040 222"), 3}, // of three the second
      {"000003", QStringLiteral("Dahl"), QString(), 0},
  };
  auto form = Wizard();
  EXPECT_TRUE(form->MemoToAdress->toPlainText().isEmpty()); // none chosen in the main list
  EXPECT_TRUE(form->MemoLetter->toPlainText().isEmpty());
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // A copy taken before the choice; a reference would change along with the global and the
    // comparison would prove nothing.
    const TContactData current = CurrentContact;
    Choose(*form, QString::fromLatin1(c.Id));
    EXPECT_EQ(CurrentContact, current); // the main window's contact stays
    EXPECT_EQ(form->MemoToAdress->toPlainText(), QStringLiteral("Dr. Jens ") + c.Last + QStringLiteral("\nHafenstraße 1\n20457 Hamburg"));
    EXPECT_EQ(form->ComboFaxNumber->count(), c.Numbers);
    EXPECT_EQ(form->ComboFaxNumber->currentText(), c.Fax);
    // The fax name leaves out the title that the address block carries: "Jens Berg" here, "Dr.
    // Jens Berg" there.
    EXPECT_EQ(form->EditFaxName->text(), QStringLiteral("Jens ") + c.Last);
    const QStringList body = form->MemoLetter->toPlainText().split('\n');
    // Salutation, blank line, text, blank line, greeting. The check ends the test on another
    // count, as the lines below index into the list.
    ASSERT_EQ(body.size(), 5);
    EXPECT_TRUE(body[0].startsWith(QStringLiteral("Sehr geehrter Herr Dr. ")));
    // Only the first choice meets an empty body and gets the placeholder. The second and third
    // meet the text put in below and must leave it alone.
    EXPECT_EQ(body[2], first ? QStringLiteral("Text...") : QStringLiteral("Mein eigener Text"));
    EXPECT_EQ(body[4], QStringLiteral("Mit freundlichen Grüßen"));
    if (first) {
      // A body of its own keeps everything but its first line at the next choice.
      QStringList mine = body;
      mine[2] = QStringLiteral("Mein eigener Text");
      form->MemoLetter->setPlainText(mine.join('\n'));
      first = false;
    }
  }
  // The loop ended with Dahl, so the cap of the second step sums up that contact.
  EXPECT_TRUE(form->Panel2Cap->Caption().startsWith(QStringLiteral(" Empfänger: Dr. Jens Dahl")));
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

// The address block has a blank only between the name's parts that hold something
// (without a first name it began " Hof"), and a line for each line of the street,
// whichever line breaks the record holds.
TEST_F(Letters, TheAddressBlockHasNoEmptyNamePartsAndEveryStreetLine)
{
  const struct {
    const char* Name;
    QString Title, First, Street;
    QStringList Block;
    QString FaxName;
  } cases[] = {
      {"no first name", QString(), QString(), QStringLiteral("Hafenstraße 1"),
       {QStringLiteral("Hof"), QStringLiteral("Hafenstraße 1"), QStringLiteral("20457 Hamburg")}, QStringLiteral("Hof")},
      {"a title, no first name", QStringLiteral("Dr."), QString(), QStringLiteral("Hafenstraße 1"),
       {QStringLiteral("Dr. Hof"), QStringLiteral("Hafenstraße 1"), QStringLiteral("20457 Hamburg")}, QStringLiteral("Hof")},
      {"street CR LF", QString(), QStringLiteral("Jens"), QStringLiteral("Hauptstraße 2\r\nHinterhof"),
       {QStringLiteral("Jens Hof"), QStringLiteral("Hauptstraße 2"), QStringLiteral("Hinterhof"),
        QStringLiteral("20457 Hamburg")},
       QStringLiteral("Jens Hof")},
      {"street LF", QString(), QStringLiteral("Jens"), QStringLiteral("Hauptstraße 2\nHinterhof"),
       {QStringLiteral("Jens Hof"), QStringLiteral("Hauptstraße 2"), QStringLiteral("Hinterhof"),
        QStringLiteral("20457 Hamburg")},
       QStringLiteral("Jens Hof")},
  };
  // Every round writes the same record again and opens a new wizard after the save, so that the
  // contact list is read from the changed record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TContactData contact = LetterContact("000005", "Hof", {});
    contact.Title = c.Title;
    contact.FirstName = c.First;
    contact.Street = c.Street;
    SaveContactRecord(contact, "000005");
    auto form = Wizard(QStringLiteral("000005"));
    Choose(*form, QStringLiteral("000005"));
    EXPECT_EQ(form->MemoToAdress->toPlainText(), c.Block.join(QLatin1Char('\n')));
    // The preview takes over the fields on an update, so its address lines are compared only after
    // this call.
    form->btnUpdateClick();
    EXPECT_EQ(form->CVLetterPreView->LetterAdress, c.Block);
    EXPECT_EQ(form->EditFaxName->text(), c.FaxName);
    // The cap shows the first line of the block behind a colon and one blank. For the record
    // without title and first name that is ": Hof"; a blank kept for an empty part would give two
    // and fail.
    EXPECT_TRUE(form->Panel2Cap->Caption().endsWith(QStringLiteral(": ") + c.Block[0]));
  }
}

// The entry is "id - last, first, place", and the comma goes with the part behind it. Without a
// place the text has to end with "Hans". The list is compared by whole entries, so a left-over ",
// " would be found.
TEST_F(Letters, TheContactChoiceShowsNamesWithoutEmptyParts)
{
  TContactData placeless = LetterContact("000004", "Neumann", {});
  placeless.FirstName = QStringLiteral("Hans");
  placeless.Place.clear();
  // Saved before the wizard opens, as the entries are checked without any refresh afterwards.
  SaveContactRecord(placeless, "000004");
  auto form = Wizard();
  QStringList items;
  for (int i = 0; i < form->ComboContact->count(); ++i)
    items << form->ComboContact->itemText(i);
  EXPECT_TRUE(items.contains(QStringLiteral("000004 - Neumann, Hans"))) << items.join(" | ").toStdString();
  EXPECT_TRUE(items.contains(QStringLiteral("000001 - Berg, Jens, Hamburg"))) << items.join(" | ").toStdString();
}

// The contact is deleted while the wizard still lists it. Choosing it must empty the address, the
// fax name and the numbers, so that a letter does not go out with the data of a record that is
// gone, and must say so in one message.
TEST_F(Letters, AGoneContactLeavesTheRecipientEmpty)
{
  auto form = Wizard(QStringLiteral("000002"));
  // Makes sure there was something to empty; with an empty recipient from the start the checks
  // below would pass for nothing.
  ASSERT_FALSE(form->MemoToAdress->toPlainText().isEmpty());
  ASSERT_TRUE(DeleteContact(QStringLiteral("000002")));
  form->ComboContactClick();
  EXPECT_TRUE(form->MemoToAdress->toPlainText().isEmpty());
  EXPECT_TRUE(form->EditFaxName->text().isEmpty());
  EXPECT_EQ(form->ComboFaxNumber->count(), 0);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith(QStringLiteral("Der Kontakt 000002 konnte nicht gelesen werden.")));
}

TEST_F(Letters, EachStyleShowsItsInputs)
{
  // One row for each style with the inputs it shows or enables. Hidden and disabled are kept
  // apart: the fax style still shows the third head line but does not let it be edited, while the
  // standard style hides it.
  const struct {
    int Style;
    bool Address, Fax, Head12, Head3Shown, Head3Enabled, Place, Logo, FaxLogo, Below, Fold;
    const char* Caption;
  } rows[] = {
      {1, true, false, false, false, false, true, false, false, false, true, " Briefvorlage: Standard"},
      {2, true, false, true, true, true, false, true, false, true, true, " Briefvorlage: Geschäftlich"},
      {3, false, true, false, true, false, false, false, true, false, false, " Briefvorlage: Fax"},
  };
  auto form = Wizard();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Style);
    form->StyleImageMouseDown(r.Style);
    EXPECT_EQ(LetterStyle, r.Style);
    // LetterStyle and the picture numbers count from 1, the preview's Style() from 0, so the fax
    // style is 3 here and 2 there.
    EXPECT_EQ(int(form->CVLetterPreView->Style()), r.Style - 1);
    // isVisible() is true only inside a window that is shown, which Wizard() has seen to.
    EXPECT_EQ(form->MemoToAdress->isVisible(), r.Address);
    EXPECT_EQ(form->LabelToAdress->isVisible(), r.Address);
    EXPECT_EQ(form->EditFaxName->isVisible(), r.Fax);
    EXPECT_EQ(form->ComboFaxNumber->isVisible(), r.Fax);
    EXPECT_EQ(form->EditHeadLine1->isEnabled(), r.Head12);
    EXPECT_EQ(form->EditHeadLine2->isEnabled(), r.Head12);
    EXPECT_EQ(form->EditHeadLine3->isVisible(), r.Head3Shown);
    EXPECT_EQ(form->EditHeadLine3->isEnabled(), r.Head3Enabled);
    EXPECT_EQ(form->EditHeadLine5->isVisible(), r.Place);
    EXPECT_EQ(form->LabelHeadLine5->isVisible(), r.Place);
    EXPECT_EQ(form->btnOpenLogo->isVisible(), r.Logo);
    EXPECT_EQ(form->btnClearLogo->isVisible(), r.Logo);
    EXPECT_EQ(form->btnOpenFaxLogo->isVisible(), r.FaxLogo);
    EXPECT_EQ(form->btnClearFaxLogo->isVisible(), r.FaxLogo);
    EXPECT_EQ(form->CheckBelow->Enabled(), r.Below);
    EXPECT_EQ(form->CheckFold->Enabled(), r.Fold);
    // The additional text hangs on two things: the style must offer the block below the letter,
    // and its box must be ticked. The fixture starts with LetterBelow true, so the business style
    // is the one that enables it here.
    EXPECT_EQ(form->CheckAdditionalText->Enabled(), r.Below && form->CheckBelow->Checked());
    EXPECT_EQ(form->EditAdditionalText->isEnabled(), r.Below && form->CheckBelow->Checked());
    EXPECT_EQ(form->Panel3Cap->Caption(), QString::fromUtf8(r.Caption));
    // The picture of the chosen style is disabled and the other two can be clicked.
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(form->StyleImage[size_t(i - 1)]->isEnabled(), i != r.Style) << i;
  }
}

TEST_F(Letters, AccordionOpensOneStepByTimerTicks)
{
  auto form = Wizard();
  TVistaPanel* panels[] = {form->Panel1, form->Panel2, form->Panel3, form->Panel4};
  // Gives the ticks by hand instead of waiting for the timers. Each round ticks the active ones
  // only, as a finished step must have stopped its own. A hundred rounds of 7 pixels are plenty:
  // the first step has 392 - 21 = 371 pixels to go, which are 53 ticks.
  const auto run = [&] {
    for (int tick = 0; tick < 100; ++tick)
      for (int k = 1; k <= 4; ++k)
        if (form->Timers[size_t(k - 1)]->isActive())
          form->TimerTimer(k);
  };
  // The wizard opens with the steps still moving, so they have to come to rest before their
  // heights are compared.
  run();
  const auto expectOpen = [&](int open) {
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE(k);
      // A closed step keeps 21 pixels, an open one has its height from OpenHeights. The steps are
      // numbered from 1 and the arrays from 0, hence the k - 1.
      EXPECT_EQ(panels[k - 1]->height(), k == open ? TFormLetter::OpenHeights[size_t(k - 1)] : 21);
      EXPECT_FALSE(form->Timers[size_t(k - 1)]->isActive());
      if (k > 1) {
        // QRect::bottom() is the last row inside the panel, so + 1 gives the first row below it
        // and + 2 the gap. A closed step at y = 0 ends at row 20, and the next one starts at 23.
        EXPECT_EQ(panels[k - 1]->y(), panels[k - 2]->geometry().bottom() + 1 + 2);
      }
    }
  };
  expectOpen(1);
  EXPECT_EQ(form->Panel1Cap->ArrowStyle(), TArrowStyle::qcUP);

  // One tick moves a closing and an opening step by 7 pixels each.
  form->PanelCapClick(4);
  // Step 1 is closing and step 4 opening at the same time, each by its own timer. One tick for
  // each gives 385 and 28.
  form->TimerTimer(1);
  form->TimerTimer(4);
  EXPECT_EQ(form->Panel1->height(), 392 - 7);
  EXPECT_EQ(form->Panel4->height(), 21 + 7);
  run();
  expectOpen(4);
  EXPECT_EQ(form->Panel4Cap->ArrowStyle(), TArrowStyle::qcUP);
  EXPECT_EQ(form->Panel1Cap->ArrowStyle(), TArrowStyle::qcDOWN);

  // Rolling out on hover: a click does nothing, entering opens.
  form->CheckAutoRoll->SetChecked(true);
  form->PanelCapClick(2);
  // An idle timer shows that the click did not start the step moving. Its height alone would not,
  // as it changes only with a tick.
  EXPECT_FALSE(form->Timers[1]->isActive());
  form->PanelCapMouseEnter(2);
  run();
  expectOpen(2);
  // The box is written to the global setting on closing, not when it is ticked.
  form->reject();
  EXPECT_TRUE(LetterAutoRoll);
}

TEST_F(Letters, ClosingStoresSenderCutToItsFieldsAndTheSettings)
{
  auto form = Wizard();
  EXPECT_EQ(form->EditFromFirma->text(), QStringLiteral("Hansen Büro GmbH"));
  EXPECT_EQ(form->EditFromBankCode->maxLength(), 30);
  EXPECT_EQ(form->EditFromMail->maxLength(), 60);
  EXPECT_EQ(form->EditFromBankName->lineEdit()->maxLength(), 100);
  form->EditFromBankCode->setText(QString(40, QLatin1Char('7'))); // what a paste of 40 leaves
  // QLineEdit cuts a text set by code at maxLength, just as it does with a paste. Of the 40 sevens
  // 30 are left, which is what the record's field takes.
  EXPECT_EQ(form->EditFromBankCode->text().size(), 30);
  form->EditFromStreet->setText(QStringLiteral("Lindenweg 4"));
  form->EditFromBankName->setEditText(QStringLiteral("Förde Sparkasse"));
  form->CheckFold->PerformClick();
  // The business style has to be chosen before the two boxes below are clicked, because the box
  // for the block below the letter is disabled in the others.
  form->StyleImageMouseDown(2);
  // Off and on again: the setting must come back as true, and the additional text must still be
  // usable after the round trip.
  form->CheckBelow->PerformClick();
  form->CheckBelow->PerformClick();
  form->CheckAdditionalText->PerformClick();
  form->EditAdditionalText->setText(QStringLiteral("Geschäftsführerin: Karla Hansen"));
  form->btnUpdateClick();
  EXPECT_EQ(form->CVLetterPreView->FromData.BankCode, QString(30, QLatin1Char('7')));

  form->close(); // the window's close button
  EXPECT_FALSE(LetterFold);
  EXPECT_TRUE(LetterBelow);
  EXPECT_TRUE(LetterShowAddText);
  EXPECT_EQ(LetterAddText, QStringLiteral("Geschäftsführerin: Karla Hansen"));
  // Closing gives up the preview's pages, so the count is back to zero.
  EXPECT_EQ(form->CVLetterPreView->FPagesCount, 0);

  // Emptied first, so that the values checked below can only come from the file.
  OwnData = TOwnData();
  ASSERT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData.Street, QStringLiteral("Lindenweg 4"));
  EXPECT_EQ(OwnData.BankName, QStringLiteral("Förde Sparkasse"));
  EXPECT_EQ(OwnData.BankCode, QString(30, QLatin1Char('7')));
  // The fields the wizard does not show come back as they were.
  EXPECT_EQ(OwnData.Password, Stored.Password);
  EXPECT_EQ(OwnData.Host, Stored.Host);
  // Goes through the edits at any depth, those inside the combo boxes included, so that the
  // password does not turn up in a field of the window.
  for (QLineEdit* edit : form->findChildren<QLineEdit*>())
    EXPECT_NE(edit->text(), Stored.Password);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(Letters, ASenderThatCannotBeStoredIsTold)
{
  auto form = Wizard();
  // The change is needed: without one, closing writes nothing and there would be no error to tell.
  form->EditFromName->setText(QStringLiteral("Neu"));
  QFile::remove(OwnDataFileName);
  // A folder of the same name makes the write fail for every user, root included, which taking
  // away write rights would not.
  ASSERT_TRUE(QDir().mkpath(OwnDataFileName)); // a folder where the file should be
  form->reject();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains(QStringLiteral("Marlevio.adm"))) << fake.Messages.Last().Text.toStdString();
  EXPECT_EQ(fake.Messages.Last().Caption, QStringLiteral("Fehlermeldung")) << "as every error box";
  // Cleared away so that the path is free for a file again.
  QDir(OwnDataFileName).removeRecursively();
}

TEST_F(Letters, ASenderOutsideTheCodePageIsFittedWithOneNotice)
{
  // What the code page lacks becomes the nearest letter in the preview and in the record,
  // never "?", and the one notice of the save names the words.
  auto form = Wizard();
  form->EditFromName->setText(QString::fromUtf8("Łukasz Nowak"));
  form->EditFromStreet->setText(QString::fromUtf8("ul. Wrocławska 3"));
  // The update already fits the letters for the preview, but without a message. The single box
  // counted at the end therefore belongs to the save on closing.
  form->btnUpdateClick();
  EXPECT_EQ(form->CVLetterPreView->FromData.Name, QStringLiteral("Lukasz Nowak"));
  EXPECT_EQ(form->CVLetterPreView->FromData.Street, QStringLiteral("ul. Wroclawska 3"));
  form->reject();
  OwnData = TOwnData();
  ASSERT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData.Name, QStringLiteral("Lukasz Nowak"));
  EXPECT_EQ(OwnData.Street, QStringLiteral("ul. Wroclawska 3"));
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains(QString::fromUtf8("„Łukasz“ als „Lukasz“")))
      << fake.Messages.Last().Text.toStdString();
  EXPECT_TRUE(fake.Messages.Last().Text.contains(QString::fromUtf8("„Wrocławska“ als „Wroclawska“")));
}

TEST_F(Letters, AClosingWithoutAChangeWritesNothing)
{
  auto form = Wizard();
  QFile::remove(OwnDataFileName);
  // Here the folder serves as a trap. An attempt to write would fail and show an error box, so an
  // empty list of boxes proves that none was made.
  ASSERT_TRUE(QDir().mkpath(OwnDataFileName)); // the file cannot be written now
  form->reject();
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Last().Text.toStdString();
  QDir(OwnDataFileName).removeRecursively();
}

// A letter typed and not saved is not closed away unasked: Escape, "Schließen" and the
// window's close button ask; Abbrechen keeps the window with the text, Nein closes without
// writing a file, Ja saves the letter and closes (and stays when the save is cancelled).
// Nothing changed, or nothing changed since the last save: no question.
TEST_F(Letters, ClosingAChangedLetterAsksFirst)
{
  const QString dir = Folder(QStringLiteral("close"));
  const QString question = QString::fromUtf8("Der Brief wurde seit dem letzten Speichern geändert.\n"
                                             "Soll er vor dem Schließen gespeichert werden?");
  const QString typed = QString::fromUtf8("Sehr geehrte Damen und Herren,\nanbei unser Angebot über 1.200 €.");
  // Escape is sent to the body's text field and not to the window, as that is where the caret
  // stands while a letter is typed. The key has to find its way to the window from there.
  const struct {
    const char* Way;
    std::function<void(TFormLetter&)> Close;
  } ways[] = {
      {"Escape", [](TFormLetter& f) { QTest::keyClick(f.MemoLetter, Qt::Key_Escape); }},
      {"Schließen", [](TFormLetter& f) { QTest::mouseClick(f.btnClose, Qt::LeftButton); }},
      {"the window's close button", [](TFormLetter& f) { f.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    auto form = Wizard(QStringLiteral("000001"));
    form->activateWindow();
    form->MemoLetter->setPlainText(typed);
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::CANCEL};
    way.Close(*form);
    // The whole list is compared, so a second question for the same closing would fail as well.
    ASSERT_EQ(fake.Messages.Texts(), QStringList{question});
    EXPECT_EQ(fake.Messages.Last().Flags, MB::YESNOCANCEL);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MemoLetter->toPlainText(), typed);

    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::NO};
    way.Close(*form);
    EXPECT_EQ(fake.Messages.Texts(), QStringList{question});
    EXPECT_FALSE(form->isVisible());
    // "Nein" must not even open the save dialog, and the folder stays empty.
    EXPECT_TRUE(fake.FileDialogs.Calls.empty());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());

    // Ja: the letter's save dialog; cancelled there, the window stays with the text.
    form = Wizard(QStringLiteral("000001"));
    form->activateWindow();
    form->EditSubject->setText(QStringLiteral("Angebot"));
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::YES};
    // An empty name is the fake's way of cancelling the save dialog.
    fake.FileDialogs.Answers.push_back(QString());
    way.Close(*form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EditSubject->text(), QStringLiteral("Angebot"));
    // The boxes are not cleared between the two closings, which is why the question is expected
    // twice below.
    fake.Messages.Answers = {ID::YES};
    fake.FileDialogs.Answers.push_back(dir + QStringLiteral("Angebot_Berg.pdf"));
    way.Close(*form);
    EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, QStringLiteral("Brief speichern unter..."));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(FileBytes(dir + QStringLiteral("Angebot_Berg.pdf")).startsWith("%PDF"));
    EXPECT_EQ(fake.Messages.Texts(), QStringList(2, question));
    // The next way starts with the check that the folder and the list of file dialogs are empty,
    // so both are tidied here.
    QFile::remove(dir + QStringLiteral("Angebot_Berg.pdf"));
    fake.FileDialogs.Calls.clear();
  }

  // No question where nothing is lost: unchanged, saved, changed back after the save.
  const struct {
    const char* What;
    std::function<void(TFormLetter&)> Before;
    bool Asks;
  } states[] = {
      {"unchanged", [](TFormLetter&) {}, false},
      {"only the sender, which closing keeps", [](TFormLetter& f) { f.EditFromName->setText(QStringLiteral("Neu")); }, false},
      {"saved",
       [&](TFormLetter& f) {
         f.MemoLetter->setPlainText(typed);
         fake.FileDialogs.Answers.push_back(dir + QStringLiteral("gespeichert"));
         f.btnSaveClick();
       },
       false},
      {"changed after the save",
       [&](TFormLetter& f) {
         f.MemoLetter->setPlainText(typed);
         fake.FileDialogs.Answers.push_back(dir + QStringLiteral("vorher"));
         f.btnSaveClick();
         f.EditHeadLine1->setText(QStringLiteral("Unser Zeichen: KH"));
       },
       true},
      {"a save cancelled", [&](TFormLetter& f) {
         f.MemoLetter->setPlainText(typed);
         fake.FileDialogs.Answers.push_back(QString());
         f.btnSaveClick();
       },
       true},
      {"another recipient", [&](TFormLetter& f) { Choose(f, QStringLiteral("000002")); }, true},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.What);
    auto form = Wizard(QStringLiteral("000001"));
    state.Before(*form);
    // Drops what the preparation showed, so that only the question of the closing is compared. The
    // answer "Nein" lets the window close in the rows that ask.
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::NO};
    QTest::mouseClick(form->btnClose, Qt::LeftButton);
    EXPECT_EQ(fake.Messages.Texts(), state.Asks ? QStringList{question} : QStringList());
    EXPECT_FALSE(form->isVisible());
  }
}

// At a logout that lets the program ask, a letter changed since its last save is asked
// about: "Ja" saves it through the save dialog (cancelled there, the session stays with
// the letter), "Nein" leaves it to the end.
TEST_F(Letters, AChangedLetterIsAskedAboutAtTheEndOfTheSession)
{
  const QString dir = Folder(QStringLiteral("session"));
  // The answer, what the save dialog returns, and what must follow. "Nein" lets the session go on
  // to its end although the letter is still marked as changed. "Ja" does so only once the file is
  // written.
  const struct {
    const char* What;
    int Answer;
    QString SavedAs; // the save dialog's answer; empty: cancelled
    TTypedInputAnswer Result;
    bool StillChanged;
  } rows[] = {
      {"Ja, saved", ID::YES, dir + QStringLiteral("Angebot.pdf"), TTypedInputAnswer::Go, false},
      {"Ja, the save dialog cancelled", ID::YES, QString(), TTypedInputAnswer::Stay, true},
      {"Nein", ID::NO, QString(), TTypedInputAnswer::Go, true},
      {"Abbrechen", ID::CANCEL, QString(), TTypedInputAnswer::Stay, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    auto form = Wizard(QStringLiteral("000001"));
    EXPECT_TRUE(WindowsWithTypedInput().isEmpty()) << "an unchanged letter is not asked about";
    form->EditSubject->setText(QStringLiteral("Angebot"));
    // Exactly this one window. The form of the round before is already destroyed, otherwise it
    // would be listed too.
    ASSERT_EQ(WindowsWithTypedInput(), QList<QWidget*>{form.get()});
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {row.Answer};
    fake.FileDialogs.Calls.clear();
    // Assigned and not appended: the rows that open no save dialog leave their answer unused, and
    // it must not reach the next row.
    fake.FileDialogs.Answers = {row.SavedAs};
    EXPECT_EQ(AskAboutTypedInput(WindowsWithTypedInput()), row.Result);
    EXPECT_EQ(fake.Messages.Texts(), QStringList{TypedInputQuestion(form->windowTitle())});
    EXPECT_EQ(fake.FileDialogs.Calls.size(), row.Answer == ID::YES ? 1u : 0u);
    EXPECT_EQ(form->HoldsTypedInput(), row.StillChanged);
    // Being asked does not close the window. Even after a successful save it stays open with its
    // text.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EditSubject->text(), QStringLiteral("Angebot"));
    EXPECT_EQ(QFileInfo::exists(dir + QStringLiteral("Angebot.pdf")), !row.SavedAs.isEmpty());
    QFile::remove(dir + QStringLiteral("Angebot.pdf"));
  }
}

TEST_F(Letters, LogoPathsThatTheRecordCannotHoldAreRefused)
{
  const QString dir = Folder(QStringLiteral("logos"));
  QImage logo(60, 20, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  const QString good = dir + QStringLiteral("logo.png");
  ASSERT_TRUE(logo.save(good));
  // The file name alone has 254 characters, so it can still be created, but with the folder in
  // front the path is too long for the record. The file really exists, so the refusal is due to
  // its path and not to a missing picture.
  const QString deep = dir + QString(250, QLatin1Char('x')) + QStringLiteral(".png");
  ASSERT_TRUE(logo.save(deep));
  // Cyrillic letters, which the Western code page does not have. Near letters, as used for the
  // sender, would name another file, so the path is refused instead.
  const QString foreign = dir + QStringLiteral("логотип.png");
  ASSERT_TRUE(logo.save(foreign));

  auto form = Wizard();
  form->StyleImageMouseDown(2);
  const struct {
    QString Path;
    // The accepted path comes last, so that its logo is still set when the preview is looked at
    // after the loop.
    bool Taken;
  } cases[] = {{deep, false}, {foreign, false}, {good, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    fake.Messages.Boxes.clear();
    OwnData.Logo.clear();
    fake.FilterOpen.Answers.push_back(c.Path);
    form->btnOpenLogoClick();
    EXPECT_EQ(fake.FilterOpen.Calls.back().Caption, QStringLiteral("Firmenlogo einfügen..."));
    EXPECT_EQ(OwnData.Logo, c.Taken ? c.Path : QString());
    EXPECT_EQ(fake.Messages.Boxes.size(), c.Taken ? 0u : 1u);
  }
  // The recording of page 1 holds exactly one picture, which shows that the accepted logo reached
  // the letter and not just the record.
  EXPECT_EQ(RecordPage(form->CVLetterPreView->PageRecording(1)).Images.size(), 1);
  form->btnClearLogoClick();
  EXPECT_TRUE(OwnData.Logo.isEmpty());
}

// Both logo dialogs open on the entry that lists every picture a logo can be; a JPG
// entry first would hide the user's PNG and BMP logos.
TEST_F(Letters, LogoDialogsOpenOnAllSupportedFormats)
{
  const QString dir = Folder(QStringLiteral("logodialog"));
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::darkRed);
  const QString file = dir + QStringLiteral("fax.bmp");
  ASSERT_TRUE(logo.save(file));
  auto form = Wizard();
  // One row for each button: its handler, the caption of its dialog and the field of OwnData it
  // fills. Both run through the same checks by way of member pointers.
  const struct {
    void (TFormLetter::*Click)();
    const char* Caption;
    QString TOwnData::*Logo;
  } cases[] = {{&TFormLetter::btnOpenLogoClick, "Firmenlogo einfügen...", &TOwnData::Logo},
               {&TFormLetter::btnOpenFaxLogoClick, "Fax-Logo einfügen...", &TOwnData::FaxLogo}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    OwnData.Logo.clear();
    OwnData.FaxLogo.clear();
    fake.FilterOpen.Calls.clear();
    fake.FilterOpen.Answers.push_back(file);
    (form.get()->*c.Click)();
    ASSERT_EQ(fake.FilterOpen.Calls.size(), 1u);
    const TFakeFilterOpen::TCall& call = fake.FilterOpen.Calls[0];
    EXPECT_EQ(call.Caption, QString::fromUtf8(c.Caption));
    const QStringList entries = QtFileFilter(call.Filter).split(QStringLiteral(";;"));
    // FilterIndex counts from 1 and the list from 0. value() gives an empty string for an index
    // outside the list, so a wrong index fails the check instead of stopping the program.
    EXPECT_TRUE(entries.value(call.FilterIndex - 1).startsWith(QStringLiteral("Alle unterstützten Formate")))
        << entries.value(call.FilterIndex - 1).toStdString();
    EXPECT_EQ(OwnData.*c.Logo, file);
  }
  // The logos are chosen through the filter dialog, and the general file dialog stays unused.
  EXPECT_TRUE(fake.FileDialogs.Calls.empty());
}

TEST_F(Letters, TextFileIsWindows1252WithCrLf)
{
  const QString dir = Folder(QStringLiteral("text"));
  auto form = Wizard();
  form->MemoLetter->setPlainText(QStringLiteral("Preis: 5 €\nGrüße"));
  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("brief"));
  form->btnLetterSaveClick();
  // In Windows-1252 the euro sign is 80, ü is FC and ß is DF, and the line break becomes CR LF.
  // The literal is split before the "e" because that is a hex digit and would be read as part of
  // the escape. The name was given without an ending, and ".txt" was added.
  EXPECT_EQ(FileBytes(dir + QStringLiteral("brief.txt")), QByteArray("Preis: 5 \x80\r\nGr\xFC\xDF" "e"));

  // An existing file is replaced only after Yes.
  form->MemoLetter->setPlainText(QStringLiteral("anders"));
  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("brief"));
  fake.Messages.Answers.push_back(ID::NO);
  form->btnLetterSaveClick();
  EXPECT_EQ(fake.Sound.Plays.size(), 1u);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text,
            QStringLiteral("Es existiert bereits eine Datei unter diesem Namen!\nSoll diese Datei überschrieben werden?"));
  // After "Nein" the file still holds the first text, not "anders".
  EXPECT_EQ(FileBytes(dir + QStringLiteral("brief.txt")), QByteArray("Preis: 5 \x80\r\nGr\xFC\xDF" "e"));

  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("brief.txt"));
  form->btnLetterOpenClick();
  EXPECT_EQ(form->MemoLetter->toPlainText(), QStringLiteral("Preis: 5 €\nGrüße"));
  // Opening a file also refreshes the preview, without a press on the update button, and CR LF has
  // become a plain line break again.
  EXPECT_EQ(form->CVLetterPreView->LetterLines, QStringList({QStringLiteral("Preis: 5 €"), QStringLiteral("Grüße")}));

  // Letters the code page lacks: the nearest ones, and one notice after the save.
  fake.Messages.Boxes.clear();
  form->MemoLetter->setPlainText(QString::fromUtf8("Sehr geehrter Herr Wróbel, Łódź"));
  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("polen"));
  form->btnLetterSaveClick();
  EXPECT_EQ(FileBytes(dir + QStringLiteral("polen.txt")), QByteArray("Sehr geehrter Herr Wr\xF3" "bel, L\xF3" "dz"));
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  // Two letters and not three: ó exists in the code page and is written as F3, while Ł and ź are
  // replaced. The notice counts only the replaced ones.
  EXPECT_EQ(fake.Messages.Last().Text,
            QString::fromUtf8("In der Textdatei können 2 Zeichen nicht gespeichert werden; sie wurden durch die "
                              "ähnlichsten ersetzt, zum Beispiel „Ł“ durch „L“ und „ź“ durch „z“."));
}

TEST_F(Letters, TextFilesOfTheDesktopAndOfOldOpenUngarbled)
{
  const QString dir = Folder(QStringLiteral("coding"));
  auto form = Wizard();
  TFormLetterEditor editor;
  editor.show();
  // The same text stored in different codings, so one expected text fits all files. Each goes
  // through the wizard and the editor, as both have their own button for opening.
  for (const TextFile::TCase& c : TextFile::Cases) {
    SCOPED_TRACE(c.Name);
    const QString name = dir + QString::fromLatin1(c.Name) + QStringLiteral(".txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.Bytes) == c.Bytes.size());
    // Closed before it is opened again, so that the buffered bytes are on the disk.
    file.close();
    fake.FileDialogs.Answers.push_back(name);
    form->btnLetterOpenClick();
    EXPECT_EQ(form->MemoLetter->toPlainText(), TextFile::Text());
    fake.FileDialogs.Answers.push_back(name);
    editor.btnOpenClick();
    EXPECT_EQ(editor.MemoEditor->toPlainText(), TextFile::Text());
  }
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  editor.hide();
}

TEST_F(Letters, WritingAidsInsertAtTheCaret)
{
  auto form = Wizard();
  form->MemoLetter->setPlainText(QStringLiteral("AB"));
  QTextCursor cursor = form->MemoLetter->textCursor();
  // Between "A" and "B", so that an insert at the start or the end would show.
  cursor.setPosition(1);
  form->MemoLetter->setTextCursor(cursor);
  form->SpecialActions[0]->trigger(); // bullet
  // The bullet brings two blanks before it and one after it, four characters in all. The caret
  // then stands behind them, which is why the euro sign lands right before the "B".
  EXPECT_EQ(form->MemoLetter->toPlainText(), QStringLiteral("A  • B"));
  form->SpecialActions[5]->trigger(); // euro
  EXPECT_EQ(form->MemoLetter->toPlainText(), QStringLiteral("A  • €B"));
  ASSERT_EQ(form->ComboGreeting->itemText(1), QStringLiteral("Mit freundlichem Gruß"));

  // The date and time entries are those of the moment the menu opens.
  form->PopMenuLetterPopup();
  EXPECT_EQ(form->DateTimeActions[0]->text(), QStringLiteral("15.12.2026"));
  EXPECT_EQ(form->DateTimeActions[4]->text(), QStringLiteral("21:05:09 Uhr"));
  // The clock moves on while the wizard is open. Texts filled once at the start would still say
  // 21:05.
  fake.Clock.Set(QDate(2026, 12, 15), QTime(21, 6, 0));
  form->PopMenuLetterPopup();
  EXPECT_EQ(form->DateTimeActions[7]->text(), QStringLiteral("Dienstag, 15. Dezember 2026, 21:06 Uhr"));
}

TEST_F(Letters, PreviewPagesAndButtons)
{
  auto form = Wizard(QStringLiteral("000001"));
  TMarlevioLetterPanel& panel = *form->CVLetterPreView;
  EXPECT_EQ(panel.FPagesCount, 1);
  // The buttons and the caption are looked at after a tick, which the test gives by hand.
  panel.Tick();
  EXPECT_FALSE(panel.FBtnNext->isVisible());
  EXPECT_EQ(panel.Caption(), QStringLiteral("Druckvorschau (Seite 1 von 1)"));

  QStringList body;
  for (int i = 0; i < 120; ++i)
    body << QStringLiteral("Zeile %1 des Briefes mit etwas Text").arg(i);
  form->MemoLetter->setPlainText(body.join('\n'));
  form->btnUpdateClick();
  // 120 lines fill three pages. The count ends the test if it is wrong, as the captions below
  // depend on it.
  ASSERT_EQ(panel.FPagesCount, 3);
  panel.Tick();
  EXPECT_TRUE(panel.FBtnNext->isVisible());
  EXPECT_FALSE(panel.FBtnBack->Enabled());
  panel.ShowNextPage();
  EXPECT_EQ(panel.Caption(), QStringLiteral("Druckvorschau (Seite 2 von 3)"));
  // The middle page is the one with both directions open; on page 1 there is no way back.
  EXPECT_TRUE(panel.FBtnBack->Enabled());
  EXPECT_TRUE(panel.FBtnNext->Enabled());
  // The picture on the screen has the proportions of the saved page of 2480 by 3437, smaller by
  // about 6.61 in both directions.
  EXPECT_EQ(panel.FPreViewImage->pixmap().size(), QSize(375, 520));
}

TEST_F(Letters, PrintingGivesOneJobPerPage)
{
  fake.Printers.Names = {QStringLiteral("Laser")};
  fake.Printers.Default = 0;
  PrinterIndex = 0;
  PrinterName = QStringLiteral("Laser");
  auto form = Wizard(QStringLiteral("000001"));
  QStringList body;
  for (int i = 0; i < 120; ++i)
    body << QStringLiteral("Zeile %1").arg(i);
  form->MemoLetter->setPlainText(body.join('\n'));
  // The answer has to be waiting before the click, because the print dialog is run inside it. The
  // wizard's update button is not pressed here: printing takes the body as it stands.
  fake.Dialogs.PushResult(MR::OK);
  form->btnPrintClick();
  ASSERT_EQ(fake.Printers.Jobs.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(fake.Printers.Jobs[size_t(i)].Title, QStringLiteral("Marlevio-Brief (%1)").arg(i + 1));

  fake.Dialogs.PushResult(MR::Cancel);
  form->btnPrintClick();
  // Still the three jobs of the first print, so cancelling sends nothing.
  EXPECT_EQ(fake.Printers.Jobs.size(), 3u);
}

TEST_F(Letters, SavingNamesPagesAndAsksOnceBeforeReplacing)
{
  const QString dir = Folder(QStringLiteral("save"));
  auto form = Wizard(QStringLiteral("000001"));
  TMarlevioLetterPanel& panel = *form->CVLetterPreView;

  // One page: exactly the chosen name; the dialog proposes Brief_ and the date.
  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("eins.png"));
  EXPECT_TRUE(panel.SaveLetter(dir));
  EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, QStringLiteral("Brief speichern unter..."));
  // The proposal is day, month and two-digit year of the fake clock, without an ending, in the
  // folder that was passed in.
  EXPECT_EQ(fake.FileDialogs.Calls.back().Dir, dir + QStringLiteral("Brief_151226"));
  // The types as the dialog lists them, in German like every other save dialog.
  EXPECT_EQ(QtFileFilter(fake.FileDialogs.Calls.back().Filter),
            QStringLiteral("JPEG-Bild (*.jpg);;Windows-Bitmap (*.bmp);;PNG-Bild (*.png);;PDF-Datei (*.pdf)"));
  EXPECT_EQ(QImage(dir + QStringLiteral("eins.png")).size(), QSize(2480, 3437));

  // Two pages: numbered names, none under the chosen one.
  QStringList body;
  for (int i = 0; i < 50; ++i)
    body << QStringLiteral("Zeile %1").arg(i);
  form->MemoLetter->setPlainText(body.join('\n'));
  form->btnUpdateClick();
  ASSERT_EQ(panel.FPagesCount, 2);
  // No ending given: the files become JPG, the first type in the dialog's list.
  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("zwei"));
  EXPECT_TRUE(panel.SaveLetter(dir));
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("zwei.jpg")));
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("zwei_1.jpg")));
  EXPECT_TRUE(QFile::exists(dir + QStringLiteral("zwei_2.jpg")));
  EXPECT_TRUE(fake.Messages.Boxes.empty());

  // The question names a file really written, and No writes nothing.
  const QByteArray before = FileBytes(dir + QStringLiteral("zwei_2.jpg"));
  // The letter is changed so that a page written again would have other bytes. Otherwise an
  // overwritten file could look untouched.
  form->EditSubject->setText(QStringLiteral("Geändert"));
  form->btnUpdateClick();
  fake.FileDialogs.Answers.push_back(dir + QStringLiteral("zwei.jpg"));
  fake.Messages.Answers.push_back(ID::NO);
  EXPECT_FALSE(panel.SaveLetter(dir));
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  // With two pages "zwei.jpg" itself would not be written, so the question names "zwei_1.jpg", the
  // first file that would be replaced. It comes once for the whole letter, not for each page.
  EXPECT_EQ(fake.Messages.Last().Text,
            QStringLiteral("Die Datei \"") + dir + QStringLiteral("zwei_1.jpg\" existiert bereits! Überschreiben?"));
  EXPECT_EQ(fake.Messages.Beeps, 1);
  EXPECT_EQ(FileBytes(dir + QStringLiteral("zwei_2.jpg")), before);
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("zwei.jpg")));

  // A write-protected folder: the error, never success.
  const QString locked = dir + QStringLiteral("ro");
  TScratchMount mount(locked, 1 << 20);
  // Skipping ends the test here, so checks that do not need the unwritable folder belong above
  // this line.
  if (!mount.MakeUnwritable())
    GTEST_SKIP() << "root without a read-only medium writes everywhere";
  fake.Messages.Boxes.clear();
  fake.FileDialogs.Answers.push_back(locked + QStringLiteral("/brief.pdf"));
  EXPECT_FALSE(panel.SaveLetter(dir));
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Caption, QStringLiteral("Fehlermeldung"));
  EXPECT_TRUE(fake.Messages.Last().Text.contains(QStringLiteral("brief.pdf")));
}

TEST_F(Letters, EditorFontIsKeptAtOnceAndCancelKeepsTheBody)
{
  auto form = Wizard();
  form->MemoLetter->setPlainText(QStringLiteral("Original"));
  // Runs in place of the editor's modal loop and returns its result. It has to be pushed before
  // the click that opens the editor. The cast to a reference throws if another dialog should come
  // up.
  fake.Dialogs.Push([](QDialog& d) {
    auto& editor = dynamic_cast<TFormLetterEditor&>(d);
    editor.show();
    EXPECT_EQ(editor.ComboLetterFont->currentText(), QStringLiteral("Verdana"));
    EXPECT_EQ(editor.MemoEditor->toPlainText(), QStringLiteral("Original"));
    editor.ComboLetterFont->setCurrentIndex(3);
    editor.ComboLetterFontClick();
    editor.MemoEditor->setPlainText(QStringLiteral("Verworfen"));
    // Cancelling drops the text but not the font, which was stored when it was chosen. Entry 3 of
    // the list is Times New Roman.
    editor.reject();
    return MR::Cancel;
  });
  form->btnLetterEditorClick();
  EXPECT_EQ(form->MemoLetter->toPlainText(), QStringLiteral("Original"));
  EXPECT_EQ(LetterFontName, QStringLiteral("Times New Roman"));
  form->btnUpdateClick();
  EXPECT_EQ(form->CVLetterPreView->LetterFont, QStringLiteral("Times New Roman"));

  fake.Dialogs.Push([](QDialog& d) {
    auto& editor = dynamic_cast<TFormLetterEditor&>(d);
    editor.show();
    editor.MemoEditor->setPlainText(QStringLiteral("Neu"));
    editor.accept();
    return MR::OK;
  });
  form->btnLetterEditorClick();
  EXPECT_EQ(form->MemoLetter->toPlainText(), QStringLiteral("Neu"));
}

TEST_F(Letters, EditorButtonsFollowTheTextAndInsertsAtTheCaret)
{
  // A font the editor's list does not offer. The box then shows no choice, but the font must stay
  // in use and not be swapped for the first entry.
  LetterFontName = QStringLiteral("Garamond");
  TFormLetterEditor editor;
  editor.show();
  EXPECT_EQ(editor.ComboLetterFont->currentIndex(), -1); // not in the list, still used
  EXPECT_EQ(editor.MemoEditor->font().family(), QStringLiteral("Garamond"));
  QApplication::clipboard()->clear();
  // The state of the buttons is worked out on the timer's tick, so it is called by hand after each
  // change that is to be checked.
  editor.Timer1Timer();
  for (TVistaQuadButton* b : {editor.btnCut, editor.btnCopy, editor.btnDelete, editor.btnSelAll, editor.btnUndo})
    EXPECT_FALSE(b->Enabled()) << b->objectName().toStdString();

  editor.MemoEditor->setPlainText(QStringLiteral("Hallo"));
  editor.btnSelAllClick();
  editor.Timer1Timer();
  // Undo is missing from this list on purpose: setPlainText() clears the undo history, so there is
  // nothing to take back yet.
  for (TVistaQuadButton* b : {editor.btnCut, editor.btnCopy, editor.btnDelete, editor.btnSelAll})
    EXPECT_TRUE(b->Enabled()) << b->objectName().toStdString();

  // Drops the selection made by btnSelAllClick(); with everything still selected the first insert
  // would replace "Hallo".
  QTextCursor end = editor.MemoEditor->textCursor();
  end.movePosition(QTextCursor::End);
  editor.MemoEditor->setTextCursor(end);
  const int before = int(editor.MemoEditor->toPlainText().size());
  editor.PopMenuSpecial->SetItemIndex(0);
  editor.PopMenuSpecialItemClick();
  // Four characters for the bullet with its blanks, then one more for the euro sign.
  EXPECT_EQ(editor.MemoEditor->toPlainText().size(), before + 4);
  editor.PopMenuSpecial->SetItemIndex(5);
  editor.PopMenuSpecialItemClick();
  EXPECT_EQ(editor.MemoEditor->toPlainText().size(), before + 5);
  EXPECT_TRUE(editor.MemoEditor->toPlainText().endsWith(QStringLiteral("  • €")));

  // Two presses a minute apart show the later time.
  editor.btnDateTimeClick();
  EXPECT_EQ(editor.PopMenuDateTime->Items()[3], QStringLiteral(" 21:05 Uhr"));
  fake.Clock.Set(QDate(2026, 12, 15), QTime(21, 6, 9));
  // The list is filled anew at each press. The entries carry a blank or "-" in front, which
  // belongs to the menu and not to the inserted text, so the comparison includes it here and the
  // body below ends with the bare date.
  editor.btnDateTimeClick();
  EXPECT_EQ(editor.PopMenuDateTime->Items()[3], QStringLiteral(" 21:06 Uhr"));
  EXPECT_EQ(editor.PopMenuDateTime->Items()[2].left(1), QStringLiteral("-"));
  editor.PopMenuDateTime->SetItemIndex(0);
  editor.PopMenuDateTimeItemClick();
  EXPECT_TRUE(editor.MemoEditor->toPlainText().endsWith(QStringLiteral("15.12.2026")));

  // Undo takes back more than one step.
  editor.btnUndoClick();
  editor.btnUndoClick();
  EXPECT_TRUE(editor.MemoEditor->toPlainText().endsWith(QStringLiteral("  • ")));
  const QStringList greetings = editor.PopMenuGreeting->Items();
  EXPECT_EQ(greetings.indexOf(QStringLiteral("-Meine Damen und Herren")), 8);
  EXPECT_TRUE(greetings.contains(QStringLiteral(" Mit freundlichem Gruß")));
  editor.btnGreetingClick();
  // Saving a picture does not create missing folders.
  QDir().mkpath(TestBinaryDir() + QStringLiteral("/screenshots"));
  EXPECT_TRUE(editor.grab().save(TestBinaryDir() + QStringLiteral("/screenshots/letter-editor.png")));
  editor.reject();
}

namespace {

// Every caption a person reads in the window: title, step caps, buttons ("#" breaks a
// caption into two lines), check boxes, labels and the preview's caption.
QStringList LetterWindowCaptions(const QWidget& window)
{
  QStringList shown{window.windowTitle()};
  // Walks through the widgets at any depth. Those of other kinds add an empty string, which
  // matches no caption the help page names.
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    QString caption;
    if (auto* b = qobject_cast<const TVistaQuadButton*>(w))
      caption = b->Caption();
    else if (auto* q = qobject_cast<const TVistaQuadCap*>(w))
      caption = q->Caption();
    else if (auto* c = qobject_cast<const TVistaCheckBox*>(w))
      caption = c->Caption();
    else if (auto* p = qobject_cast<const TMarlevioLetterPanel*>(w))
      caption = p->Caption();
    else if (auto* l = qobject_cast<const QLabel*>(w))
      caption = l->text();
    // Brings both sides to one form: a caption broken in two by "#" reads as one line, and the
    // leading blank of the step caps (" Briefvorlage: Standard") goes.
    shown << caption.replace(QLatin1Char('#'), QLatin1Char(' ')).trimmed();
  }
  return shown;
}

} // namespace

// Keeps the help page and the windows in step. The first line of the page lists the captions it
// mentions, and each of them must be on show in the wizard or the editor. Renaming a button or a
// step therefore means changing the page as well.
TEST_F(Letters, HelpOpensThePageThatNamesTheCaptionsOfBothWindows)
{
  auto form = Wizard();
  QStringList shown = LetterWindowCaptions(*form);
  // Runs during btnLetterEditorClick() and adds the editor's captions to the same list, so shown
  // is complete only after that call.
  fake.Dialogs.Push([&](QDialog& d) {
    d.show();
    shown << LetterWindowCaptions(d);
    dynamic_cast<TFormLetterEditor&>(d).btnHelpClick();
    return int(MR::Cancel);
  });
  form->btnLetterEditorClick();
  form->btnHelpClick();
  // The editor asks first, from inside its dialog, then the wizard, and both ask for the same
  // page.
  EXPECT_EQ(fake.Help.Contexts, (std::vector<int>{1035, 1035}));
  // Only the first line is needed. It is a comment in the page with the captions separated by "|".
  const QString first =
      QString::fromUtf8(FileBytes(MARLEVIO_SOURCE_DIR "/resources/help/pages/1035.html")).section(QLatin1Char('\n'), 0, 0);
  ASSERT_TRUE(first.startsWith(QStringLiteral("<!-- captions:")));
  QString list = first;
  list.remove(QStringLiteral("<!-- captions:")).remove(QStringLiteral("-->"));
  // Step caps and the preview add what was chosen ("Briefvorlage: Standard", "Druckvorschau
  // (Seite 1 von 1)"); the page names the fixed part.
  const auto isShown = [&](const QString& caption) {
    // The named part must be followed by ":" or " (" or by nothing. So "Briefvorlage" fits
    // "Briefvorlage: Standard", but a bare "Brief" would not.
    return std::any_of(shown.begin(), shown.end(), [&](const QString& s) {
      return s == caption || s.startsWith(caption + QLatin1Char(':')) || s.startsWith(caption + QStringLiteral(" ("));
    });
  };
  for (const QString& caption : list.split(QLatin1Char('|')))
    EXPECT_TRUE(isShown(caption.trimmed())) << caption.trimmed().toStdString();
}
