/*
 * Fills a dialog with the appointments that belong to one contact and lets the user open them. The
 * opener sets ConTermsString before the dialog is shown; FormShow then resets ConTermsChange and
 * has FillConTerms load the list. Opening a row runs OpenEntry, and a reported change sets
 * ConTermsChange and loads the list again. FFilling is set while a load runs and keeps out a
 * second load as well as the opening of a row.
 */
#include "ConTermsUnit.h"

#include "DialogButtonBar.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioListbox.h"
#include "Services.h"
#include "TermSearchUnit.h"
#include "VistaDefs.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

QString ConTermsLegend(int count)
{
  if (count == 0)
    return QStringLiteral("Es wurden keine Termine zu diesem Kontakt gefunden.");
  if (count == 1)
    return QStringLiteral("Es wurde 1 Termin zu diesem Kontakt gefunden.");
  return QStringLiteral("Es wurden ") + QString::number(count) + QStringLiteral(" Termine zu diesem Kontakt gefunden.");
}

TFormConTerms::TFormConTerms(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormConTerms"));
  setWindowTitle(QStringLiteral("Termine zum Kontakt"));
  SetHelpContext(this, 1040);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  setPalette(pal);
  setAutoFillBackground(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);

  VTitleConTerms = new TVistaTitleBar(this);
  VTitleConTerms->SetCaption(QString());
  VTitleConTerms->SetLegende(QStringLiteral("Termine zu diesem Kontakt"));
  VTitleConTerms->SetButtomLine(true);
  VTitleConTerms->setFixedHeight(38);

  auto* listArea = new QWidget(this);
  // PanelProgress, and below it btnHelp and btnClose, are still null when passed and get their
  // objects from these calls, so the connections further down have to come after them.
  ConTermsSearchList = NewFoundTermsList(listArea, QMargins(8, 8, 8, 8), PanelProgress);

  auto* buttonBar = NewCloseButtonBar(this, btnHelp, btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(VTitleConTerms);
  layout->addWidget(listArea, 1);
  layout->addWidget(buttonBar);
  resize(560, 400);

  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  WireOpenListedTerm(ConTermsSearchList, [this] { OpenEntry(); });
}

void TFormConTerms::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. It is no new opening, so the list and ConTermsChange stay as they are.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormConTerms::hideEvent(QHideEvent* e)
{
  // Hidden on its own because Qt shows a child again with its parent unless the child was hidden
  // explicitly; a panel still up would come back at the next show.
  PanelProgress->hide();
  QDialog::hideEvent(e);
}

// Loading here and not on every activation: the edit dialog and an error box hand the
// activation back, which would clear the change flag and repeat a failed read.
void TFormConTerms::FormShow()
{
  VTitleConTerms->SetCaption(ConTermsString);
  VTitleConTerms->SetLegende(QStringLiteral("Termine zu diesem Kontakt"));
  ConTermsChange = false;
  FillConTerms();
}

void TFormConTerms::FillConTerms()
{
  if (FFilling)
    return;
  FFilling = true;
  int count = 0;
  const QString name = ConTermsString;
  const bool read = Guard([&] {
    count = FillTermsListbox(*ConTermsSearchList, *PanelProgress,
                             [&](const TTermData& term) { return TermBelongsToContact(term, name); });
  });
  FFilling = false;
  // After a failed load the legend is the one for 0, whatever count holds by then.
  VTitleConTerms->SetLegende(ConTermsLegend(read ? count : 0));
}

void TFormConTerms::OpenEntry()
{
  QListWidgetItem* row = ConTermsSearchList->currentItem();
  if (!row || FFilling)
    return;
  // row must not be used after FillConTerms, which rebuilds the list it belongs to.
  if (EditListedTerm(this, row->text())) {
    ConTermsChange = true;
    FillConTerms();
  }
}

void TFormConTerms::btnHelpClick()
{
  ShowHelpTopic(1040);
}
