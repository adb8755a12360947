#pragma once

// The contact sheet, the contact-log table and the task table of the print preview.

#include "PrintRows.h"
#include "PrintTermLayouts.h"
#include "RecordTypes.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <array>

class TPrintCanvas;
class TPrintPages;

// Company (trimmed), place; else last name, first name, place, joined by ", " where they
// hold something (ContactShownName).
QString PrintNameLine(const TContactData& contact);

// The contact's photo (the placeholder without one) stretched into the 410 x 410 square
// at (x, y); one locked read of the photo store.
void DrawContactPhoto(const QString& idNr, TPrintCanvas& canvas, int x, int y);

// Layout 4: always one page. photo: what DrawContactPhoto draws (the photo store is read
// by the overload without it; a photo it cannot read gives the placeholder on the page,
// and then its error is thrown).
void PrintContactSheet(TPrintPages& pages, const TContactData& contact, const QString& selfDefCaption,
                       const std::array<QString, 5>& selfDefNames);
void PrintContactSheet(TPrintPages& pages, const TContactData& contact, const QString& selfDefCaption,
                       const std::array<QString, 5>& selfDefNames, const QImage& photo);

// Layout 5: the contact log of contact; rows: caption = date, sub-items time, type,
// direction, user, note.
void DrawMeetHeader(TPrintCanvas& p, const TContactData& contact, int& y);
void DrawMeetRow(TPrintCanvas& p, const IPrintRowSource& rows, int index, int& y);
void PrintMeetings(TPrintPages& pages, const TContactData& contact, const IPrintRowSource& rows,
                   bool printSelect, const TPageLimitNotice& onLimit);

// Layout 6: rows: caption = ID, sub-items description, "priority#completion", due date,
// close date. today decides which urgent tasks are due.
QString TaskStateIcon(const QString& priority, const QString& dueDate, const QString& closeDate,
                      const QDate& today);
void DrawTaskHeader(TPrintCanvas& p, int& y);
void DrawTaskRow(TPrintCanvas& p, const IPrintRowSource& rows, int index, const QDate& today, int& y);
void PrintTasks(TPrintPages& pages, const IPrintRowSource& rows, bool printSelect, const QDate& today,
                const TPageLimitNotice& onLimit);
