// A business letter as a user writes it, on a real X server (xvfb-run, xcb): the letter
// command of the contacts tab opens the wizard for the selected contact, the business
// template is chosen, the sender and the text typed, the preview updated and the letter
// saved as PDF, which poppler reads and renders. Pictures: <build>/screenshots/letter-*.png.
#include "FakeServices.h"
#include "FuncUnit.h"
#include "LetterEditorUnit.h"
#include "LetterUnit.h"
#include "MainWindowOnX.h"
#include "MarlevioLetterPanel.h"
#include "MarlevioListView.h"
#include "MarlevioUnit.h"
#include "TestMain.h"
#include "ToolOutput.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaMenu.h"
#include "VistaPanel.h"
#include "VistaQuadButton.h"
#include "VistaQuadCap.h"
#include "VistaToolButton16.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using LetterEndToEnd = TOrganizerWalk;

TEST_F(LetterEndToEnd, ABusinessLetterToAContactSavedAsPdf)
{
  fake.Clock.Set(QDate(2026, 12, 15), QTime(21, 5));
  LetterStyle = 1;
  LetterAutoRoll = false;
  FreshDataFolder();
  TContactData c = WalkContact();
  c.Priority = "Normal";
  c.Title = "Dr.";
  c.Salutation = "Sehr geehrter Herr Dr. Carstens,";
  c.TelNumbers[1] = "0431 998878";
  SaveContactRecord(c, c.IDNr);
  OwnData = TOwnData();
  OwnData.Firma = "Hansen Büro GmbH";
  OwnData.Street = "Lindenweg 4";
  OwnData.Place = "24103 Kiel";
  SaveOwnData();

  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.AfterCreate =
                                                  [] {
                                                    RemindBirthday = false;
                                                    LetterAutoRoll = false; // the steps open by a click
                                                  },
                                              .Tab = 1}));
  ASSERT_EQ(form.ListViewContact->RowCount(), 1);
  form.ListViewContact->setCurrentItem(form.ListViewContact->Row(0));
  form.ListViewContact->Row(0)->setSelected(true);

  const QString pdf = TestHome() + "/Brief_Carstens.pdf";
  fake.Dialogs.Push([&](QDialog& d) {
    auto& w = dynamic_cast<TFormLetter&>(d);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    EXPECT_EQ(w.MemoToAdress->toPlainText(), "Nordlicht Segelmacherei\nDr. Hauke Carstens\nKiellinie 12\n24105 Kiel");
    // Step 1 rolls open on the dialog's own timers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Panel1->height() == TFormLetter::OpenHeights[0]; }, 5000));
    EXPECT_EQ(w.Panel1->height(), TFormLetter::OpenHeights[0]);
    TypeInto(w.EditFromName, "Karla Hansen", TFieldEntry::ClickCorner);
    TypeInto(w.EditFromPhone, "0431 12345", TFieldEntry::ClickCorner);
    TypeInto(w.EditFromBankName->lineEdit(), "Förde Sparkasse", TFieldEntry::ClickCorner);
    w.StyleImageMouseDown(2);
    ClickCentre(w.Panel4Cap);
    // The step rolls open on the dialog's own timers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Panel4->height() == TFormLetter::OpenHeights[3]; }, 5000));
    EXPECT_EQ(w.Panel4->height(), TFormLetter::OpenHeights[3]);
    TypeInto(w.EditSubject, "Angebot für ein Großsegel", TFieldEntry::ClickCorner);
    QTextCursor cursor = w.MemoLetter->textCursor();
    cursor.setPosition(w.MemoLetter->toPlainText().indexOf("Text..."));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    w.MemoLetter->setTextCursor(cursor);
    w.MemoLetter->insertPlainText("gern senden wir Ihnen unser Angebot über das neue Großsegel.");
    // The rest is written in the text editor, which hands the text back on OK.
    fake.Dialogs.Push([&](QDialog& e) {
      auto& editor = dynamic_cast<TFormLetterEditor&>(e);
      editor.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
      editor.activateWindow();
      QTextCursor after = editor.MemoEditor->textCursor();
      after.setPosition(editor.MemoEditor->toPlainText().indexOf("Großsegel.") + 10);
      editor.MemoEditor->setTextCursor(after);
      editor.MemoEditor->insertPlainText(" Die Lieferung erfolgt innerhalb von vier Wochen.");
      SnapWidget(editor, "letter-editor.png");
      return int(MR::OK);
    });
    ClickCentre(w.btnLetterEditor);
    EXPECT_TRUE(w.MemoLetter->toPlainText().contains("innerhalb von vier Wochen")) << w.MemoLetter->toPlainText().toStdString();
    ClickCentre(w.btnUpdate);
    EXPECT_EQ(w.CVLetterPreView->Caption(), "Druckvorschau (Seite 1 von 1)");
    SnapWidget(w, "letter-wizard.png");
    fake.FileDialogs.Answers.push_back(pdf);
    ClickCentre(w.btnSave);
    ClickCentre(w.btnClose);
    return w.result();
  });
  ClickCentre(form.mContactLetter);
  ASSERT_EQ(fake.Dialogs.Shown, (QStringList{"FormLetter", "FormLetterEditor"}));
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
  ASSERT_TRUE(QFile::exists(pdf));
  const QString info = ToolOutput("pdfinfo", {pdf});
  EXPECT_TRUE(QRegularExpression("Pages:\\s+1\\n").match(info).hasMatch()) << info.toStdString();
  EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
  // The letter's words as text, no picture of the page.
  const QString text = ToolOutput("pdftotext", {"-enc", "UTF-8", pdf, "-"});
  EXPECT_TRUE(text.contains(QStringLiteral("Angebot für ein Großsegel"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("innerhalb von vier Wochen"))) << text.toStdString();
  EXPECT_FALSE(ToolOutput("pdfimages", {"-list", pdf}).contains("3437"));
  ToolOutput("pdftoppm", {"-r", "60", "-png", "-singlefile", pdf, ScreenshotDir() + "letter-business-pdf"});
  EXPECT_FALSE(QImage(ScreenshotDir() + "letter-business-pdf.png").isNull());
  // The sender typed in the wizard is kept for the next letter.
  ASSERT_TRUE(LoadOwnData());
  EXPECT_EQ(OwnData.Name, "Karla Hansen");
  EXPECT_EQ(OwnData.BankName, "Förde Sparkasse");
}
