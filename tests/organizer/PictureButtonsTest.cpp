// The small picture buttons as a user sees them: each paints a picture of its own (its
// face differs from the same button without one), and the windows that hold them are
// saved to <build>/screenshots/ to be looked at.
#include "ContactUnit.h"
#include "EMailUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "VarUnit.h"
#include "LetterEditorUnit.h"
#include "LetterUnit.h"
#include "PinBoardEditUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VistaPanel.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Pixels in which the button's face with its picture differs from its face without.
int PicturePixels(TVistaQuadButton& button)
{
  const QImage with = button.grab().toImage();
  const QImage picture = button.PicIdle();
  button.SetPicIdle(QImage());
  const QImage without = button.grab().toImage();
  button.SetPicIdle(picture);
  int differ = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      differ += with.pixel(x, y) != without.pixel(x, y);
  return differ;
}

struct TPictureWindow {
  const char* Name;
  std::function<std::unique_ptr<QWidget>()> Make;
  // The pages to be photographed: each makes one page visible and names its picture.
  std::vector<std::pair<const char*, std::function<void(QWidget&)>>> Pages;
};

template <class TForm>
std::function<std::unique_ptr<QWidget>()> Plain()
{
  return [] { return std::make_unique<TForm>(); };
}

void MailTab(QWidget& w, int tab) { static_cast<TFormEMail&>(w).VTabsMail->SetTabIndex(tab); }

void ContactPage(QWidget& w, int page)
{
  auto& contact = static_cast<TFormContact&>(w);
  contact.VTabsContact->SetTabIndex(page);
}

// The communication page with a number, an address and a web site, so its buttons are
// shown enabled (the window's timer enables each beside a filled field).
void FilledCommunicationPage(QWidget& w)
{
  auto& contact = static_cast<TFormContact&>(w);
  ContactPage(w, 1);
  contact.EditTelNumbers[0]->setText("030 1234567");
  contact.EditEMail->setText("hans.neumann@example.org");
  contact.EditWebsite->setText("https://www.example.org");
  QTRY_VERIFY_WITH_TIMEOUT(contact.btnTel[0]->Enabled() && contact.btnEMail->Enabled() && contact.btnWebsite->Enabled(),
                           10000);
}

} // namespace

TEST(PictureButtons, EachPaintsAPictureOfItsOwnInTheWindowsThatShowThem)
{
  TFakeServices fake;
  TScopedServices scope(fake.Bundle());
  // The folders and data files of a fresh user, so the windows fill as in the program.
  InitFolderNames();
  QDir(DataDir).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(DataDir));
  CreateMissingDataFiles();
  ASSERT_TRUE(QDir().mkpath(AppDir));
  const std::vector<TPictureWindow> windows = {
      {"mail",
       Plain<TFormEMail>(),
       {{"mail-recipients.png", [](QWidget& w) { MailTab(w, 1); }},
        {"mail-message.png", [](QWidget& w) { MailTab(w, 2); }},
        {"mail-protocol.png", [](QWidget& w) { MailTab(w, 4); }}}},
      {"contact",
       [] {
         auto form = std::make_unique<TFormContact>();
         form->DataMode = 1;
         return form;
       },
       {{"contact-master-data.png", [](QWidget& w) { ContactPage(w, 0); }},
        {"contact-communication.png", [](QWidget& w) { FilledCommunicationPage(w); }}}},
      {"pin board", Plain<TFormPinBoardEdit>(), {{"pinboard-edit.png", [](QWidget&) {}}}},
      {"letter", Plain<TFormLetter>(),
       {{"letter-text-page.png", [](QWidget& w) { static_cast<TFormLetter&>(w).Panel4->show(); }}}},
      {"letter editor", Plain<TFormLetterEditor>(), {{"letter-editor.png", [](QWidget&) {}}}},
  };
  for (const TPictureWindow& row : windows) {
    SCOPED_TRACE(row.Name);
    const std::unique_ptr<QWidget> window = row.Make();
    window->show();
    QApplication::processEvents();
    int pictureButtons = 0;
    for (TVistaQuadButton* button : window->findChildren<TVistaQuadButton*>()) {
      if (!button->Caption().isEmpty() || button->PicIdle().isNull())
        continue;
      ++pictureButtons;
      EXPECT_GE(PicturePixels(*button), 20) << "no picture painted: " << button->toolTip().toStdString();
    }
    EXPECT_GT(pictureButtons, 0);
    for (const auto& [shot, show] : row.Pages) {
      show(*window);
      SnapWidget(*window, QString::fromLatin1(shot));
    }
    EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
  }
}
