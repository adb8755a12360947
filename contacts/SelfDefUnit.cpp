/*
 * Edits the program-wide SelfDefCaption and SelfDefNames by way of copies in edit fields. Showing
 * the dialog loads the globals into the fields, and only the OK button writes them back, so
 * closing with Abbrechen changes nothing. Each of the five rows pairs a read-only field holding
 * the caption in force with an editable one for the new caption, and the read-only field is also
 * the source the reset button copies from.
 */
#include "SelfDefUnit.h"

#include "ContactDialogParts.h"
#include "DialogButtonBar.h"
#include "ContactRules.h"
#include "Guard.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The decimal number is the same colour with blue in the high byte: 236 * 65536 + 239 * 256 + 240.
constexpr QRgb GreyField = qRgb(240, 239, 236); // 15527920

} // namespace

TFormSelfDef::TFormSelfDef(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormSelfDef"));
  setWindowTitle(QStringLiteral("Datenfelder anpassen"));
  TVistaTitleBar* title = nullptr;
  QVBoxLayout* column = SetUpContactDialog(this, title, QStringLiteral("Datenfelder anpassen"),
                                           QStringLiteral("Eigene Bezeichnungen"));

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->addWidget(new QLabel(QStringLiteral("Titel:"), body), 0, 0);
  EditSelfDefCaption = new QLineEdit(body);
  EditSelfDefCaption->setMaxLength(60);
  grid->addWidget(EditSelfDefCaption, 0, 1, 1, 2);
  for (int i = 0; i < 5; ++i) {
    EditSelfDefNames[size_t(i)] = new QLineEdit(body);
    EditSelfDefNames[size_t(i)]->setReadOnly(true);
    // Keeps Tab moving from one editable caption to the next, past the read-only fields.
    EditSelfDefNames[size_t(i)]->setFocusPolicy(Qt::NoFocus);
    QPalette pal = EditSelfDefNames[size_t(i)]->palette();
    pal.setColor(QPalette::Base, QColor(GreyField));
    EditSelfDefNames[size_t(i)]->setPalette(pal);
    EditSelfDefStrings[size_t(i)] = new QLineEdit(body);
    EditSelfDefStrings[size_t(i)]->setMaxLength(30);
    // Grid row 0 holds the heading, so field i sits in row i + 1: i = 0 gives "Feld 1:" in row 1.
    grid->addWidget(new QLabel(QStringLiteral("Feld %1:").arg(i + 1), body), i + 1, 0);
    grid->addWidget(EditSelfDefNames[size_t(i)], i + 1, 1);
    grid->addWidget(EditSelfDefStrings[size_t(i)], i + 1, 2);
  }

  column->addWidget(body, 1);
  TVistaGradPanel* bar = NewDialogButtonBar(this);
  column->addWidget(bar);
  btnReset = AddBarButton(bar, QStringLiteral("Zurücksetzen"));
  AddBarStretch(bar);
  btnOK = AddBarButton(bar, QStringLiteral("OK"));
  btnOK->SetDefault(true);
  btnCancel = AddBarButton(bar, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  resize(460, 300);

  GuardedConnect(btnReset, &TVistaQuadButton::OnClick, this, [this] { btnResetClick(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
}

void TFormSelfDef::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance on restoring a minimised window;
  // loading again then would overwrite what the user has typed.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormSelfDef::FormShow()
{
  EditSelfDefCaption->setText(SelfDefCaption);
  for (size_t i = 0; i < 5; ++i) {
    EditSelfDefNames[i]->setText(SelfDefNames[i]);
    EditSelfDefStrings[i]->setText(SelfDefNames[i]);
  }
}

// Goes back to the captions loaded at the last FormShow. The heading field keeps its text, and the
// globals stay unchanged until OK.
void TFormSelfDef::btnResetClick()
{
  for (size_t i = 0; i < 5; ++i)
    EditSelfDefStrings[i]->setText(EditSelfDefNames[i]->text());
}

void TFormSelfDef::btnOKClick()
{
  SelfDefCaption = EditSelfDefCaption->text();
  // The captions pass through SelfDefStoredName on their way to the globals, while the heading is
  // stored as typed.
  for (size_t i = 0; i < 5; ++i)
    SelfDefNames[i] = SelfDefStoredName(EditSelfDefStrings[i]->text());
  done(MR::OK);
}
