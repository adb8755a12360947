/*
 * Shows the calendar settings on three tabbed pages and writes them back when the user confirms.
 * The settings live in global variables: FormShow copies them into the controls, ShownConfig
 * collects the controls into a TTermsConfig, and ApplyTermsConfig stores that in the globals.
 * Between showing and OK only the controls change, so cancelling needs no undo. The
 * ShownWorkStart, ShownWorkEnd and ShownRegion functions replace stored values that the controls
 * could not represent, and OK is refused while the working hours are out of order.
 */
#include "TermsConfigUnit.h"

#include "DialogButtonBar.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDefs.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "WPHolidays.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shows the hour with two digits, as a time picker set to "HH" does.
class THourPicker : public QSpinBox {
public:
  // The limits are inclusive; QSpinBox itself holds typed and stepped values within them.
  THourPicker(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
  {
    setRange(minimum, maximum);
    setAlignment(Qt::AlignRight);
    setFixedWidth(52);
  }

protected:
  QString textFromValue(int value) const override
  {
    // Pads to two places in base 10, so 6 appears as "06" and 24 stays "24". Only the display
    // changes; value() still gives the plain number.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
  }
};

TVistaTitleBar* NewPageTitle(QWidget* page, const QString& caption, const QString& legend)
{
  auto* title = new TVistaTitleBar(page);
  title->SetCaption(caption);
  title->SetLegende(legend);
  title->SetButtomLine(true);
  title->setFixedHeight(38);
  return title;
}

TVistaGroupBox* NewGroup(QWidget* page, const QString& caption)
{
  auto* group = new TVistaGroupBox(page);
  group->SetCaption(caption);
  return group;
}

// The explicit colour matches the dialog background set in the constructor.
TVistaCheckBox* NewCheck(QWidget* parent, const QString& caption)
{
  auto* check = new TVistaCheckBox(parent);
  check->SetCaption(caption);
  check->SetColor(VistaColors::DialogBack);
  return check;
}

// The preview of a hint design; the artwork comes with the organizer program, and a
// missing picture leaves the preview empty rather than stopping the dialog.
void LoadPreview(QLabel& image, const QString& name)
{
  const QImage picture = LoadResourceImage(QStringLiteral(":/res/") + name);
  image.setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

} // namespace

// Takes a copy of the globals, so later changes to them do not reach the returned value. Fields
// here and in ApplyTermsConfig must match: one left out there would be read but never stored.
TTermsConfig CurrentTermsConfig()
{
  TTermsConfig c;
  c.Region = HolidayRegion;
  c.SpecialDays = ShowSpecialDays;
  c.HintDesign = PlannerHintDesign;
  c.TermsList = ShowTermsList;
  c.CalPages = ShowCalPages;
  c.AutoFocus = PlannerAutoFocus;
  c.LapInfo = ShowLapInfo;
  c.WorkStart = WorkStart;
  c.WorkEnd = WorkEnd;
  return c;
}

// The counterpart of CurrentTermsConfig. It stores the values unchecked, so the caller has to make
// sure they are in order, as btnOKClick does for the working hours.
void ApplyTermsConfig(const TTermsConfig& c)
{
  HolidayRegion = c.Region;
  ShowSpecialDays = c.SpecialDays;
  PlannerHintDesign = c.HintDesign;
  ShowTermsList = c.TermsList;
  ShowCalPages = c.CalPages;
  PlannerAutoFocus = c.AutoFocus;
  ShowLapInfo = c.LapInfo;
  WorkStart = c.WorkStart;
  WorkEnd = c.WorkEnd;
}

// Accepts the same 0 to 23 as the start picker. Anything else becomes 6, so a stored 24 shows as
// 06; without this the spin box would clamp it to 23.
int ShownWorkStart(int stored)
{
  return stored >= 0 && stored <= 23 ? stored : 6;
}

// The end runs from 1 to 24, one hour later than the start range at both limits. A stored 0 shows
// as 18, while 24 is valid and stands for the end of the day.
int ShownWorkEnd(int stored)
{
  return stored >= 1 && stored <= 24 ? stored : 18;
}

// Used in both directions, for the stored region on the way in and for the combo box index on the
// way out.
int ShownRegion(int stored)
{
  return IsValidHolidayRegion(stored) ? stored : RegionNone;
}

TFormTermsConfig::TFormTermsConfig(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermsConfig"));
  setWindowTitle(QStringLiteral("Kalender-Einstellungen"));
  SetHelpContext(this, 1036);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(TColorToQColor(VistaColors::DialogBack)));
  setPalette(pal);
  // Makes the dialog paint its background with the Window colour set just above.
  setAutoFillBackground(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);

  VTabsTermsConfig = new TVistaQTabsControl(this);
  VTabsTermsConfig->setFixedHeight(31);
  VTabsTermsConfig->SetTabItems(
      {QStringLiteral("Feiertage"), QStringLiteral("Design"), QStringLiteral("Sonstige Einstellungen")});
  PagesTermsConfig = new QStackedWidget(this);

  // "Feiertage"
  auto* page1 = new QWidget(PagesTermsConfig);
  auto* page1Layout = new QVBoxLayout(page1);
  page1Layout->setContentsMargins(0, 0, 0, 0);
  page1Layout->addWidget(NewPageTitle(page1, QStringLiteral("Feier- und Sondertage im Kalender"),
                                      QStringLiteral("Welche Tage der Kalender hervorhebt.")));
  auto* regionGroup = NewGroup(page1, QStringLiteral("Region (Bundesland)"));
  auto* regionRow = new QVBoxLayout(regionGroup);
  regionRow->setContentsMargins(12, 22, 12, 12);
  ComboLandRegion = new QComboBox(regionGroup);
  // The region number serves directly as the combo box index, so the names must come in the order
  // of the region numbers.
  ComboLandRegion->addItems(HolidayRegionNames());
  // Makes room for all regions in the drop-down, so it needs no scrolling as long as
  // HolidayRegionCount matches the names.
  ComboLandRegion->setMaxVisibleItems(HolidayRegionCount);
  regionRow->addWidget(ComboLandRegion);
  regionGroup->setFixedHeight(62);
  auto* specialGroup = NewGroup(page1, QStringLiteral("Sondertage"));
  auto* specialRow = new QVBoxLayout(specialGroup);
  specialRow->setContentsMargins(12, 22, 12, 12);
  CheckSpecialDays = NewCheck(specialGroup, QStringLiteral("Sondertage anzeigen"));
  specialRow->addWidget(CheckSpecialDays, 0, Qt::AlignLeft | Qt::AlignVCenter);
  specialGroup->setFixedHeight(56);
  auto* groups1 = new QVBoxLayout;
  groups1->setContentsMargins(10, 6, 10, 6);
  groups1->addWidget(regionGroup);
  groups1->addWidget(specialGroup);
  groups1->addStretch();
  page1Layout->addLayout(groups1);

  // "Design"
  auto* page2 = new QWidget(PagesTermsConfig);
  auto* page2Layout = new QVBoxLayout(page2);
  page2Layout->setContentsMargins(0, 0, 0, 0);
  page2Layout->addWidget(NewPageTitle(page2, QStringLiteral("Infos im Wochenplan"),
                                      QStringLiteral("Das Aussehen der Termin-Infos im Wochenplaner.")));
  auto* designGrid = new QGridLayout;
  designGrid->setContentsMargins(16, 10, 16, 6);
  designGrid->setHorizontalSpacing(24);
  VCheckHDBLUE = NewCheck(page2, QStringLiteral("Hint-Design 1"));
  VCheckHDGRAY = NewCheck(page2, QStringLiteral("Hint-Design 2"));
  const int linkCursor = LoadLinkCursor();
  for (TVistaCheckBox* check : {VCheckHDBLUE, VCheckHDGRAY})
    check->SetRadioCheck(true);
  ImageHDBLUE = new QLabel(page2);
  ImageHDGRAY = new QLabel(page2);
  for (QLabel* image : {ImageHDBLUE, ImageHDGRAY}) {
    image->setFixedSize(160, 80);
    image->setFrameShape(QFrame::Box);
    image->setCursor(GetCursor(linkCursor));
    // QLabel has no click signal, so the dialog watches the mouse events of both previews in
    // eventFilter.
    image->installEventFilter(this);
  }
  designGrid->addWidget(VCheckHDBLUE, 0, 0);
  designGrid->addWidget(VCheckHDGRAY, 0, 1);
  designGrid->addWidget(ImageHDBLUE, 1, 0);
  designGrid->addWidget(ImageHDGRAY, 1, 1);
  // The empty third column takes the spare width and keeps the two designs together on the left.
  designGrid->setColumnStretch(2, 1);
  page2Layout->addLayout(designGrid);
  page2Layout->addStretch();

  // "Sonstige Einstellungen"
  auto* page3 = new QWidget(PagesTermsConfig);
  auto* page3Layout = new QVBoxLayout(page3);
  page3Layout->setContentsMargins(0, 0, 0, 0);
  page3Layout->addWidget(NewPageTitle(page3, QStringLiteral("Kalender-Sonstige Einstellungen"),
                                      QStringLiteral("Ansichten, Hinweise und Arbeitszeit.")));
  auto* checks = new QVBoxLayout;
  checks->setContentsMargins(16, 8, 16, 6);
  VCheckShowTermsList = NewCheck(page3, QStringLiteral("Aktuelle Termine anzeigen"));
  VCheckShowCalPages = NewCheck(page3, QStringLiteral("Monatskalender anzeigen"));
  VCheckAutoFocus = NewCheck(page3, QStringLiteral("Wochenplaner erhält per Mausbewegung den Eingabefokus"));
  VCheckShowLapInfo = NewCheck(page3, QStringLiteral("Auf Terminüberschneidungen hinweisen"));
  for (TVistaCheckBox* check : {VCheckShowTermsList, VCheckShowCalPages, VCheckAutoFocus, VCheckShowLapInfo})
    checks->addWidget(check, 0, Qt::AlignLeft);
  auto* workGroup = NewGroup(page3, QStringLiteral("Arbeitszeitfenster"));
  auto* workRow = new QHBoxLayout(workGroup);
  workRow->setContentsMargins(12, 22, 12, 12);
  // These limits must agree with ShownWorkStart and ShownWorkEnd; otherwise setValue would
  // silently clamp a value those functions let through.
  TimePickerWorkTimeStart = new THourPicker(0, 23, workGroup);
  TimePickerWorkTimeEnd = new THourPicker(1, 24, workGroup);
  workRow->addWidget(new QLabel(QStringLiteral("Arbeitszeit von"), workGroup));
  workRow->addWidget(TimePickerWorkTimeStart);
  workRow->addWidget(new QLabel(QStringLiteral("bis"), workGroup));
  workRow->addWidget(TimePickerWorkTimeEnd);
  workRow->addWidget(new QLabel(QStringLiteral("Uhr"), workGroup));
  workRow->addStretch();
  workGroup->setFixedHeight(62);
  checks->addSpacing(6);
  checks->addWidget(workGroup);
  page3Layout->addLayout(checks);
  page3Layout->addStretch();

  // The pages must be added in the order of the tab captions, because VTabsTermsConfigChange uses
  // the tab index as the page index.
  PagesTermsConfig->addWidget(page1);
  PagesTermsConfig->addWidget(page2);
  PagesTermsConfig->addWidget(page3);

  auto* buttonBar = NewDialogButtonBar(this);
  btnHelp = AddBarButton(buttonBar, QStringLiteral("Hilfe"));
  AddBarStretch(buttonBar);
  btnOK = AddBarButton(buttonBar, QStringLiteral("OK"));
  btnOK->SetDefault(true);
  btnCancel = AddBarButton(buttonBar, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(VTabsTermsConfig);
  // Only the pages have a stretch factor, so they take the extra height when the dialog grows.
  layout->addWidget(PagesTermsConfig, 1);
  layout->addWidget(buttonBar);
  resize(430, 330);

  GuardedConnect(VTabsTermsConfig, &TVistaQTabsControl::OnChange, this, [this] { VTabsTermsConfigChange(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  // Set after the connection above, so that a change reported by the tab control already finds its
  // handler.
  VTabsTermsConfig->SetTabIndex(0);
}

void TFormTermsConfig::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Only a show requested by the program fills the controls. When the window system brings the
  // window back, filling them again would overwrite edits not yet confirmed.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

// Closing by a button hides the dialog without a close event.
void TFormTermsConfig::hideEvent(QHideEvent* e)
{
  ImageHDBLUE->clear();
  ImageHDGRAY->clear();
  QDialog::hideEvent(e);
}

bool TFormTermsConfig::eventFilter(QObject* watched, QEvent* event)
{
  // The event type must be tested first, since only then is the cast to QMouseEvent valid.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == ImageHDBLUE || watched == ImageHDGRAY)) {
    // The cast to QLabel holds because the condition has limited watched to the two previews. The
    // guard deals with errors here, within the event handler.
    Guard([&] { ImageClick(static_cast<QLabel*>(watched)); });
    // Marks the release as handled, so the label does not get it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Reads the globals afresh at each program-requested show, so edits dropped by an earlier cancel
// do not come back.
void TFormTermsConfig::FormShow()
{
  LoadPreview(*ImageHDBLUE, QStringLiteral("JPG_HDBLUE"));
  LoadPreview(*ImageHDGRAY, QStringLiteral("JPG_HDGRAY"));
  ComboLandRegion->setCurrentIndex(ShownRegion(HolidayRegion));
  CheckSpecialDays->SetChecked(ShowSpecialDays);
  // Any stored design other than 1 or 2 leaves both boxes unchecked; ShownConfig then answers 1.
  VCheckHDBLUE->SetChecked(PlannerHintDesign == 1);
  VCheckHDGRAY->SetChecked(PlannerHintDesign == 2);
  VCheckShowTermsList->SetChecked(ShowTermsList);
  VCheckShowCalPages->SetChecked(ShowCalPages);
  VCheckAutoFocus->SetChecked(PlannerAutoFocus);
  VCheckShowLapInfo->SetChecked(ShowLapInfo);
  TimePickerWorkTimeStart->setValue(ShownWorkStart(WorkStart));
  TimePickerWorkTimeEnd->setValue(ShownWorkEnd(WorkEnd));
}

void TFormTermsConfig::VTabsTermsConfigChange()
{
  const int index = VTabsTermsConfig->TabIndex();
  // Ignores an index without a page, such as -1 for no tab.
  if (index >= 0 && index < PagesTermsConfig->count())
    PagesTermsConfig->setCurrentIndex(index);
}

void TFormTermsConfig::ImageClick(QLabel* image)
{
  // Sets both boxes explicitly, so exactly one is checked after a click on either preview.
  VCheckHDBLUE->SetChecked(image == ImageHDBLUE);
  VCheckHDGRAY->SetChecked(image == ImageHDGRAY);
}

TTermsConfig TFormTermsConfig::ShownConfig() const
{
  TTermsConfig c;
  // currentIndex is -1 when nothing is selected, so the index goes through the same range check as
  // a stored region.
  c.Region = ShownRegion(ComboLandRegion->currentIndex());
  c.SpecialDays = CheckSpecialDays->Checked();
  // Design 2 needs the second box checked and the first one not; both checked or neither gives 1,
  // so the result is always a valid design.
  c.HintDesign = VCheckHDGRAY->Checked() && !VCheckHDBLUE->Checked() ? 2 : 1;
  c.TermsList = VCheckShowTermsList->Checked();
  c.CalPages = VCheckShowCalPages->Checked();
  c.AutoFocus = VCheckAutoFocus->Checked();
  c.LapInfo = VCheckShowLapInfo->Checked();
  c.WorkStart = TimePickerWorkTimeStart->value();
  c.WorkEnd = TimePickerWorkTimeEnd->value();
  return c;
}

void TFormTermsConfig::btnOKClick()
{
  const TTermsConfig shown = ShownConfig();
  // The end must be later than the start: 8 to 8 and 22 to 6 are refused, 23 to 24 passes. A
  // working time past midnight can therefore not be entered.
  if (shown.WorkStart >= shown.WorkEnd) {
    // The message service is optional here; without it only the beep is left out and the box still
    // appears.
    if (Services().Messages)
      Services().Messages->Beep();
    ShowMessageBox(QString::fromUtf8(WorkTimeOrderText), MB::ICONSTOP, MB::OK);
    // Leaves the dialog open with its entries and the globals untouched, so the user can correct
    // the hours.
    return;
  }
  // Stored before done, so the new settings are in place when the opener sees MR::OK.
  ApplyTermsConfig(shown);
  done(MR::OK);
}

void TFormTermsConfig::btnHelpClick()
{
  ShowHelpTopic(1036);
}
