/*
 * Builds a dialog's bottom bar as a panel with a horizontal layout, which the other functions fill
 * from left to right in the order they are called. They find that layout through the panel, so
 * they work only on a bar that NewDialogButtonBar made.
 */
#include "DialogButtonBar.h"

#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QHBoxLayout>

TVistaGradPanel* NewDialogButtonBar(QWidget* dialog)
{
  auto* bar = new TVistaGradPanel(dialog);
  bar->SetCaption(QString());
  bar->SetGradStyle(TGradStyle::gsBLUE);
  bar->SetGradOrientation(TGradOrientation::goTopToBottom);
  bar->setFixedHeight(35);
  auto* row = new QHBoxLayout(bar);
  // The margins of 5 and 6 leave exactly 24 of the 35 pixels, the height of a button.
  row->setContentsMargins(12, 5, 12, 6);
  return bar;
}

TVistaQuadButton* AddBarButton(TVistaGradPanel* bar, const QString& caption)
{
  auto* button = new TVistaQuadButton(bar);
  button->SetCaption(caption);
  button->setFixedSize(82, 24);
  // The cast is unchecked and relies on the QHBoxLayout installed when the bar was made.
  static_cast<QHBoxLayout*>(bar->layout())->addWidget(button);
  return button;
}

void AddBarStretch(TVistaGradPanel* bar)
{
  static_cast<QHBoxLayout*>(bar->layout())->addStretch();
}

// help and close are set for the caller to connect; both buttons are children of the bar.
TVistaGradPanel* NewCloseButtonBar(QWidget* dialog, TVistaQuadButton*& help, TVistaQuadButton*& close)
{
  TVistaGradPanel* bar = NewDialogButtonBar(dialog);
  help = AddBarButton(bar, QStringLiteral("Hilfe"));
  AddBarStretch(bar);
  close = AddBarButton(bar, QStringLiteral("Schließen"));
  close->SetCancel(true);
  return bar;
}
