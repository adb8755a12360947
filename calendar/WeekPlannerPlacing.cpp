// Placing and dragging: the boxes of the view added, wired to the planner, laid out by
// day and shown; what a finished drag, resize or double click on the page becomes; and
// the planner filled from the appointment file.

#include "WeekPlanner.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "RecordTypes.h"
#include "Services.h"
#include "TermProposals.h"
#include "WeekPlannerLayout.h"

#include <QApplication>
#include <QMap>

#include <algorithm>

using namespace PlanMetrics;

// ---------------------------------------------------------------------------------------
// Boxes

void TWeekPlanner::AddTermin(const QString& Termin_ID, const QDate& Termin_Date,
                             const QTime& Termin_Time, int Period, const QString& Contact,
                             const QString& Description, const QDate& Remind_Date,
                             const QTime& Remind_Time, bool Remind, bool Stamp, bool LiveUpdate)
{
  TTerminData d;
  d.Termin_ID = Termin_ID;
  d.Termin_Date = Termin_Date;
  d.Termin_Time = Termin_Time;
  d.Period = Period;
  d.Contact = Contact;
  d.Description = Description;
  d.Remind_Date = Remind_Date;
  d.Remind_Time = Remind_Time;
  d.Remind = Remind;
  d.Stamp = Stamp;
  AddTerminData(d, LiveUpdate);
}

void TWeekPlanner::AddTerminData(const TTerminData& ATerminData, bool LiveUpdate)
{
  TTerminItem* box = nullptr;
  if (!FSpareItems.isEmpty()) {
    box = FSpareItems.takeLast();
  } else {
    box = new TTerminItem(FPlanPage);
    box->SetShown(false);
    WireItem(box);
  }
  box->TerminData() = ATerminData;
  BuildTerminHint(box);
  FPlanItems.append(box);
  if (LiveUpdate) {
    PlaceTerminItem(box, false);
    UpdateStatusText();
  }
}

void TWeekPlanner::WireItem(TTerminItem* box)
{
  box->OnClick = [this](TTerminItem* b) {
    b->raise();
    if (TNotifyEvent fn = OnTerminClick)
      fn(b);
  };
  box->OnDblClick = [this](TTerminItem* b) {
    b->raise();
    if (TTerminEvent fn = OnTerminDblClick)
      fn(b);
  };
  box->OnBeforeDrag = [this](TTerminItem* b) {
    if (TTerminEvent fn = OnTerminBeforeDrag)
      fn(b);
  };
  box->OnDragging = [this](TTerminItem* b) { AutoScrollTo(b, true); };
  box->OnAfterDrag = [this](TTerminItem* b) { TerminDragEnd(b); };
  box->OnBeforeResize = [this](TTerminItem* b) {
    if (TTerminEvent fn = OnTerminBeforeResize)
      fn(b);
  };
  box->OnResized = [this](TTerminItem* b) { AutoScrollTo(b, false); };
  box->OnAfterResize = [this](TTerminItem* b) { TerminResizeEnd(b); };
  box->OnExMouseDown = [this](TTerminItem*) { HideHint(); };
  box->OnMouseEnter = [this](TTerminItem* b) { ShowHintFor(b); };
  box->OnMouseLeave = [this](TTerminItem*) { HideHint(); };
  box->OnContextMenu = [this](TTerminItem* b) {
    HideHint();
    FTerminPopupMenu->PopupComponent = b;
    FTerminPopupMenu->popup(b->LastGlobalPos());
  };
  box->setCursor(Qt::ArrowCursor);
}

void TWeekPlanner::BuildTerminHint(TTerminItem* box)
{
  box->HintFromData();
}

void TWeekPlanner::ShowHintFor(TTerminItem* box)
{
  HideHint();
  box->raise();
  QStringList lines = box->Hint().split(QStringLiteral("\r\n"));
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  FTerminHint->SetHintText(lines);
  const QPoint cursor = mapFromGlobal(box->LastGlobalPos());
  FTerminHint->move(HintWindowPos(cursor, FTerminHint->size(), size()));
  FTerminHint->ShowHint(true);
}

void TWeekPlanner::HideHint()
{
  if (FTerminHint->Shown())
    FTerminHint->ShowHint(false);
}

void TWeekPlanner::AutoScrollTo(TTerminItem* box, bool wholeBox)
{
  const QRect page = FPlanPage->rect();
  const QRect r = box->geometry();
  const bool inside = wholeBox ? page.contains(r.topLeft()) && page.contains(r.bottomRight())
                               : page.contains(r.bottomRight());
  if (inside)
    FPlanBox->ensureWidgetVisible(box, 0, 0);
}

void TWeekPlanner::ClearTermine()
{
  BeginUpdate(false);
  HideHint();
  for (TTerminItem* box : FPlanItems) {
    if (box->Busy()) {
      // The box is inside one of its own handlers (a reload from its double click or
      // drag): it is cut loose now and freed once that handler has returned.
      box->OnDragging = box->OnBeforeDrag = box->OnAfterDrag = box->OnResized = nullptr;
      box->OnBeforeResize = box->OnAfterResize = box->OnExMouseDown = nullptr;
      box->OnMouseEnter = box->OnMouseLeave = box->OnClick = box->OnDblClick = nullptr;
      box->OnContextMenu = nullptr;
      box->SetShown(false);
      box->hide();
      box->deleteLater();
    } else {
      // Kept for the next load: a week switch then makes no widgets anew.
      box->Reset();
      FSpareItems.append(box);
    }
  }
  FPlanItems.clear();
  EndUpdate();
  FPlanPage->update();
  UpdateStatusText();
}

void TWeekPlanner::ReloadTermine(const QList<TTerminData>& boxes)
{
  if (FIsLoadedTermine)
    return;
  {
    const TTerminItem::TShownBatch batch;
    ClearTermine();
    for (const TTerminData& d : boxes)
      AddTerminData(d, false);
    UpdateTermine();
  }
  ApplyBoxVisibility();
}

void TWeekPlanner::ApplyBoxVisibility()
{
  // Inside an update the outermost EndUpdate applies it once: a week switch lays out the
  // old boxes for the new date before they are loaded with the new week.
  if (TTerminItem::InShownBatch() || FUpdateDepth > 0)
    return;
  // Each box shown on a visible page makes Qt ask the window system where the mouse is
  // (for enter and leave), a round trip to the X server per box. With the page hidden
  // for the moment the boxes come with it and the question is asked once. Only boxes
  // never shown before need it (the others are parked when out of use), and not while
  // the keyboard focus is on the page or one of its boxes, which hiding would move away.
  const auto needsShow = [](const TTerminItem* box) { return box->NeedsShow(); };
  const QWidget* focus = QApplication::focusWidget();
  const bool pageAway = FPlanPage->isVisible() && std::any_of(FPlanItems.cbegin(), FPlanItems.cend(), needsShow) &&
                        !(focus && (focus == FPlanPage || FPlanPage->isAncestorOf(focus)));
  if (pageAway)
    FPlanPage->hide();
  for (TTerminItem* box : FPlanItems)
    box->ApplyShown();
  for (TTerminItem* box : FSpareItems)
    box->ApplyShown();
  if (pageAway)
    FPlanPage->show();
}

void TWeekPlanner::UpdateTermine()
{
  {
    const TTerminItem::TShownBatch batch;
    LayoutTermine();
  }
  ApplyBoxVisibility();
}

void TWeekPlanner::LayoutTermine()
{
  FIsLoadedTermine = true;
  BeginUpdate(false);
  for (TTerminItem* box : FPlanItems)
    box->SetShown(false);
  EndUpdate();
  FPlanPage->update();
  FPlanPage->MarkShownPartDirty();

  BeginUpdate(true);
  try {
    // Placing the boxes one by one lays out a box's day each time, and the last box of a
    // day lays out the whole day in list order; laying out each day once in list order
    // gives the same result without resizing every shown box again and again.
    QMap<QDate, QList<TTerminItem*>> days;
    for (TTerminItem* box : FPlanItems)
      if (FGrid.Valid && IsDateInView(FViewMode, FPlanDate, box->TerminData().Termin_Date))
        days[box->TerminData().Termin_Date].append(box);
    // Each box gets its place in one step: a visible box answers every change of its
    // geometry with move and resize events of its own and of its grip.
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
      QList<QRect> spans;
      spans.reserve(it.value().size());
      for (const TTerminItem* box : it.value())
        spans.append(VerticalPlace(box));
      LayoutDay(it.value(), spans);
    }
  } catch (...) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(QStringLiteral("Fehler beim Aktualisieren der Termine!"),
                                    TMsgDlgType::mtError, MB::OK);
  }
  EndUpdate();
  FIsLoadedTermine = false;
  UpdateStatusText();
}

TTerminItem* TWeekPlanner::FindTermin(const QString& id) const
{
  for (TTerminItem* box : FPlanItems)
    if (box->TerminData().Termin_ID == id)
      return box;
  return nullptr;
}

QRect TWeekPlanner::VerticalPlace(const TTerminItem* box) const
{
  const TTerminData& d = box->TerminData();
  const TBoxSpan span = BoxVerticalSpan(d.Termin_Time, d.Period, FGrid.Step);
  return QRect(box->x(), span.Top, box->width(), std::max(span.Height, 1));
}

void TWeekPlanner::SetVerticalPlace(TTerminItem* box)
{
  box->setGeometry(VerticalPlace(box));
}

void TWeekPlanner::LayoutDay(const QList<TTerminItem*>& day)
{
  QList<QRect> places;
  places.reserve(day.size());
  for (const TTerminItem* item : day)
    places.append(item->geometry());
  LayoutDay(day, places);
}

void TWeekPlanner::LayoutDay(const QList<TTerminItem*>& day, const QList<QRect>& places)
{
  if (day.isEmpty())
    return;
  QList<TDayBox> input;
  input.reserve(day.size());
  for (qsizetype i = 0; i < day.size(); ++i) {
    const TTerminData& t = day[i]->TerminData();
    input.append({MinutesOfDay(t.Termin_Time.isValid() ? t.Termin_Time : QTime(0, 0)),
                  LaneEndMinutes(t.Termin_Time, t.Period, FGrid.Step), places[i].y(), places[i].height()});
  }
  const QDate date = day.first()->TerminData().Termin_Date;
  const QList<TBoxSlot> placed = LayoutDayBoxes(input, DayLeftEdge(FViewMode, date, FDaysColWidth),
                                                FDaysColWidth);
  for (qsizetype i = 0; i < day.size(); ++i) {
    TTerminItem* item = day[i];
    item->TabLevel = placed[i].Lane;
    item->setGeometry(placed[i].Left, places[i].y(), placed[i].Width, places[i].height());
    item->SetShown(true);
  }
}

void TWeekPlanner::PlaceTerminItem(TTerminItem* box, bool AExclude)
{
  if (!box)
    return;
  const TTerminData& d = box->TerminData();
  if (!FGrid.Valid || !IsDateInView(FViewMode, FPlanDate, d.Termin_Date)) {
    box->SetShown(false);
    return;
  }
  SetVerticalPlace(box);
  QList<TTerminItem*> day;
  for (TTerminItem* other : FPlanItems)
    if (other != box && other->IsShown() && other->TerminData().Termin_Date == d.Termin_Date)
      day.append(other);
  if (!AExclude)
    day.append(box);
  LayoutDay(day);
}

void TWeekPlanner::TerminDragEnd(TTerminItem* box)
{
  if (!box)
    return;
  TTerminData& d = box->TerminData();
  const QPoint at = box->mapTo(FPlanPage, box->ReleasePos());
  const TTermTimes old{d.Termin_Date, d.Termin_Time, d.Period, d.Remind_Date, d.Remind_Time};
  const TDragDrop drop = ComputeDragDrop(at.x(), box->y(), box->height(), FGrid, FViewMode, FPlanDate, old);
  if (drop.Result == TDropResult::PutBack) {
    PlaceTerminItem(box, false);
    return;
  }
  if (drop.Result == TDropResult::Moved) {
    PlaceTerminItem(box, true);
    d.Termin_Date = drop.Times.Date;
    d.Termin_Time = drop.Times.Time;
    d.Period = drop.Times.Period;
    d.Remind_Date = drop.Times.RemindDate;
    d.Remind_Time = drop.Times.RemindTime;
    box->RefreshTermin();
    BuildTerminHint(box);
  }
  PlaceTerminItem(box, false);
  if (TTerminEvent fn = OnTerminAfterDrag)
    fn(box);
}

void TWeekPlanner::TerminResizeEnd(TTerminItem* box)
{
  if (!box)
    return;
  TTerminData& d = box->TerminData();
  const int period = ComputeResizePeriod(box->y() + box->height(), FGrid.Step, d.Termin_Time, d.Period);
  if (period < 0) {
    // Refused or unchanged: the box goes back to the height of its stored duration.
    PlaceTerminItem(box, false);
    return;
  }
  d.Period = period;
  box->RefreshTermin();
  BuildTerminHint(box);
  PlaceTerminItem(box, false);
  if (TTerminEvent fn = OnTerminAfterResize)
    fn(box);
}

void TWeekPlanner::PageDblClick(const QPoint& pagePos)
{
  const TFreePlace place = ComputeFreePlace(pagePos.x(), pagePos.y(), FGrid, FViewMode, FPlanDate);
  if (!place.OnDays)
    return;
  FPlanDate = place.Day;
  if (!place.Propose)
    return;
  FTerminData = TTerminData();
  FTerminData.Termin_Date = place.Day;
  FTerminData.Termin_Time = place.Time;
  // An hour, within the day: the new-appointment dialog proposes the same end.
  FTerminData.Period = MinutesOfDay(ProposedTermEnd(place.Time)) - MinutesOfDay(place.Time);
  FTerminData.Remind_Date = place.Day;
  FTerminData.Remind_Time = place.Time;
  if (TNotifyEvent fn = OnDataFromDblClick)
    fn(FPlanPage);
}

void TWeekPlanner::UpdateStatusText()
{
  FPlanStatus->SetPlanInfo(PlanInfoText(GetTermineCount()));
}

// ---------------------------------------------------------------------------------------
// Loading from the appointment file

namespace {
TTerminData FromRecord(const TTermData& r)
{
  TTerminData d;
  d.Termin_ID = r.Termin_ID;
  d.Termin_Date = StrToDate(r.Termin_Date);
  d.Termin_Time = StrToTime(r.Termin_Time);
  d.Period = r.Period;
  d.Contact = r.Contact;
  d.Description = r.Description;
  d.Remind = r.Remind;
  d.Stamp = r.Stamp;
  // Unreadable reminder texts do not keep the appointment out of the planner: the box
  // carries the appointment's own date and start in their place.
  QDate remindDate;
  QTime remindTime;
  if (!TryStrToDate(r.Remind_Date, remindDate))
    remindDate = d.Termin_Date;
  if (!TryStrToTime(r.Remind_Time, remindTime))
    remindTime = d.Termin_Time;
  d.Remind_Date = remindDate;
  d.Remind_Time = remindTime;
  return d;
}
} // namespace

void FillWeekPlanner(TWeekPlanner& Planner, const QList<TTermData>& records)
{
  if (Planner.IsLoadedTermine())
    return;
  const QDate first = Planner.FirstDateOfView();
  const QDate last = Planner.LastDateOfView();
  // Everything is read and converted before the planner is cleared: a file that cannot
  // be read leaves the planner as it was, with the error shown. A record that does not
  // read as an appointment is left out; the owner says how many there are.
  QList<TTerminData> shown;
  for (const TTermData& r : records) {
    QDate date;
    if (IsDamagedTerm(r) || !TryStrToDate(r.Termin_Date, date))
      continue;
    if (date >= first && date <= last)
      shown.append(FromRecord(r));
  }
  Planner.ReloadTermine(shown);
}

void FillWeekPlanner(TWeekPlanner& Planner)
{
  if (Planner.IsLoadedTermine())
    return;
  FillWeekPlanner(Planner, TermsBetween(Planner.FirstDateOfView(), Planner.LastDateOfView()));
}