/*
 * Gives small dialogs their common colours, font, title, button panel and hint line, and switches
 * the cursor for the length of a scope. The panels are placed by fixed coordinates taken from the
 * form's current size, so the form must have its final size before they are created.
 */
#include "DialogLook.h"
#include "KVT_Utils.h"

#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>

namespace {

constexpr QRgb DialogBack = qRgb(235, 233, 226);

} // namespace

void SetDialogLook(QWidget& form)
{
  QPalette pal = form.palette();
  pal.setColor(QPalette::Window, QColor(DialogBack));
  form.setPalette(pal);
  // A widget that is not a window paints its palette's Window colour only with this set.
  form.setAutoFillBackground(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  form.setFont(font);
}

TVistaGradPanel* NewDialogTitle(QWidget& form, const QString& caption, const QString& symbol, TColor textColor)
{
  auto* panel = new TVistaGradPanel(&form);
  panel->setGeometry(0, 0, form.width(), 26);
  panel->SetCaption(caption);
  panel->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, textColor));
  panel->SetGradStyle(TGradStyle::gsDARKBLUE);
  panel->SetGradOrientation(TGradOrientation::goRightToLeft);
  if (!symbol.isEmpty())
    panel->SetPicIdle(LoadResourceImage(QStringLiteral(":/res/") + symbol));
  return panel;
}

TVistaGradPanel* NewDialogButtonPanel(QWidget& form, int height, bool topLine)
{
  auto* panel = new TVistaGradPanel(&form);
  // In a form 200 high, a panel of 35 starts at 165. Nothing here moves it when the form is
  // resized later.
  panel->setGeometry(0, form.height() - height, form.width(), height);
  panel->SetCaption(QString());
  panel->SetGradStyle(TGradStyle::gsBLUE);
  panel->SetGradOrientation(TGradOrientation::goTopToBottom);
  if (topLine)
    panel->SetTopLine(true);
  return panel;
}

TVistaQuadButton* NewDialogButton(QWidget& panel, const QString& caption, int left, int width)
{
  auto* button = new TVistaQuadButton(&panel);
  button->setGeometry(left, 6, width, 24);
  button->SetCaption(caption);
  return button;
}

// Qt keeps override cursors on a stack. A TNormalCursor inside a TWaitCursor puts the arrow on
// top, and its end brings the hourglass back. Each object pushes once and pops once, so they must
// end in reverse order, as nested scopes do.
TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }
TNormalCursor::TNormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
TNormalCursor::~TNormalCursor() { QApplication::restoreOverrideCursor(); }

void ColourHintRed(QLabel* hint)
{
  // Starting from the label's own palette keeps its other colours.
  QPalette p = hint->palette();
  p.setColor(QPalette::WindowText, QColor(192, 0, 0));
  hint->setPalette(p);
}

QLabel* NewButtonHint(QWidget* parent)
{
  auto* hint = new QLabel(parent);
  hint->setObjectName(QStringLiteral("LabelButtonHint"));
  ColourHintRed(hint);
  hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  hint->setContentsMargins(12, 0, 12, 2);
  // Ignored makes a layout disregard the width of the text, so a long hint is cut instead of
  // stretching the dialog.
  hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return hint;
}
