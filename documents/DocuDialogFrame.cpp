/*
 * Lays out the frame shared by the small document dialogs and filters keys typed into their
 * inputs. BuildDocuDialog stacks title strip, body and button bar in the dialog and returns
 * pointers to them; the caller sets the title's caption and fills BodyLayout. BuildDocuNameDialog
 * does the same for a TNameDialog and also stores the buttons in it. InstallKeyFilter works on its
 * own and is called once the input exists.
 */
#include "DocuDialogFrame.h"

#include "DocuRules.h"
#include "NameDialog.h"

#include "VistaDefs.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// TColor keeps blue in the high byte and red in the low one: 0xE2E9EB is blue 0xE2 (226), green
// 0xE9 (233), red 0xEB (235). A value in RRGGBB order would swap red and blue.
constexpr TColor DialogColor = 0xE2E9EB; // RGB(235, 233, 226)
constexpr TColor TitleTextColor = 0xF3ECE0; // RGB(224, 236, 243)

} // namespace

// The dialog must not have a layout yet, because the column becomes its layout. The widgets are
// children of the dialog and die with it, so the returned struct owns nothing.
TDocuDialogFrame BuildDocuDialog(QDialog& dialog, int width, int height, const QString& symbol,
                                 const QString& defaultCaption, int defaultWidth,
                                 const QString& cancelCaption, int cancelWidth)
{
  TDocuDialogFrame f;
  dialog.setWindowTitle(QStringLiteral("Dokumente"));
  dialog.setFixedSize(width, height);
  dialog.setFont(TahomaFont(8));
  QPalette pal = dialog.palette();
  pal.setColor(QPalette::Window, TColorToQColor(DialogColor));
  dialog.setPalette(pal);
  dialog.setAutoFillBackground(true);

  auto* column = new QVBoxLayout(&dialog);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  f.Title = new TVistaGradPanel(&dialog);
  f.Title->SetGradStyle(TGradStyle::gsDARKBLUE);
  f.Title->SetGradOrientation(TGradOrientation::goRightToLeft);
  f.Title->SetButtomLine(true);
  f.Title->SetTopLine(false);
  f.Title->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, TitleTextColor));
  f.Title->SetPicIdle(LoadResImage(symbol));
  f.Title->setFixedHeight(26);
  column->addWidget(f.Title);

  f.Body = new QWidget(&dialog);
  f.BodyLayout = new QVBoxLayout(f.Body);
  f.BodyLayout->setContentsMargins(16, 10, 16, 8);
  f.BodyLayout->setSpacing(6);
  // Stretch 1 gives the body the height the two fixed strips leave: 140 - 26 - 35 = 79 in a name
  // dialog.
  column->addWidget(f.Body, 1);

  f.Bar = new TVistaGradPanel(&dialog);
  f.Bar->SetCaption(QString());
  f.Bar->SetGradStyle(TGradStyle::gsBLUE);
  f.Bar->SetGradOrientation(TGradOrientation::goTopToBottom);
  f.Bar->SetTopLine(true);
  f.Bar->SetButtomLine(false);
  f.Bar->setFixedHeight(35);
  auto* row = new QHBoxLayout(f.Bar);
  row->setContentsMargins(8, 5, 8, 6);
  row->setSpacing(6);
  // Appends to the row, so the order of the calls is the order from left to right. The height of
  // 24 is what the margins leave of the bar: 35 - 5 - 6.
  auto button = [&](const QString& caption, int w) {
    auto* b = new TVistaQuadButton(f.Bar);
    b->SetCaption(caption);
    b->setFixedSize(w, 24);
    row->addWidget(b);
    return b;
  };
  f.Help = button(QStringLiteral("Hilfe"), 63);
  row->addStretch();
  f.Default = button(defaultCaption, defaultWidth);
  f.Default->SetDefault(true);
  f.Cancel = button(cancelCaption, cancelWidth);
  f.Cancel->SetCancel(true);
  column->addWidget(f.Bar);
  return f;
}

namespace {

class TKeyFilterObject : public QObject {
public:
  TKeyFilterObject(QObject* parent, TKeyFilter filter) : QObject(parent), FFilter(filter) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(e)->text();
      // Keys without text, such as the arrows, fail the size test, which also guards text[0].
      // Returning true ends the event before the watched widget gets it.
      if (text.size() == 1 && IsFilteredKey(text[0].unicode(), FFilter))
        return true;
    }
    return QObject::eventFilter(watched, e);
  }

private:
  TKeyFilter FFilter;
};

} // namespace

TDocuDialogFrame BuildDocuNameDialog(TNameDialog& dialog, const QString& symbol)
{
  const TDocuDialogFrame f = BuildDocuDialog(dialog, 273, 140, symbol, QStringLiteral("OK"), 74,
                                             QStringLiteral("Abbrechen"), 76);
  dialog.btnHelp = f.Help;
  dialog.btnOK = f.Default;
  dialog.btnCancel = f.Cancel;
  return f;
}

void InstallKeyFilter(QWidget* edit, TKeyFilter filter)
{
  QWidget* target = edit;
  // lineEdit() is null until the combo box is editable, so setEditable(true) has to come before
  // this call; otherwise the combo box itself is watched.
  if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit())
    target = combo->lineEdit();
  // The target is the filter's parent and deletes it.
  target->installEventFilter(new TKeyFilterObject(target, filter));
}
