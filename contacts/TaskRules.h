#pragma once

// The task list without widgets: which state picture a row gets, the completion bar's
// percentage, the row's hint, the search, and the dialog's lists.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

enum class TTaskPicture { None, CM1, CM2, AT1, AT2, AT3 };
// "CVTASKLW_CM1" ... ; empty for None.
QString TaskPictureName(TTaskPicture picture);
// An urgent task: closed AT3; open without due date AT1; due today or before AT2, later
// AT1; a due date that is no date draws none. Any other priority: CM2 closed, else CM1.
TTaskPicture TaskStatePicture(const QString& priority, const QString& taskDate, const QString& closeDate,
                              const QDate& today);

// The percentage of a completion text: the leading whole number when it lies in
// 0 ... 100, else 0 ("abc", "", "150 %" all draw no bar; nothing ever draws past the cell).
int CompletionPercent(const QString& complete);

struct TTaskRowParts {
  QString Priority, Complete;
};
// Sub-item 1 "<priority>#<completion>" split at its first "#".
TTaskRowParts TaskRowParts(const QString& subItem1);
bool IsTaskClosed(const QString& closeDate);

// The hint of a row: one line per sub-item, "<caption>: <value>", the priority line as
// "<caption>: <priority> (<completion>)"; a column without caption gives the value alone.
// columnCaptions are the list's columns (0 the state column); subItems the row's.
QString TaskHintText(const QStringList& columnCaptions, const QStringList& subItems);

// Rows whose description contains the text (a-z folded), in list order; none for an
// empty text.
QList<int> TaskSearchHits(const QStringList& descriptions, const QString& text);

QStringList TaskPriorities();  // "Normal", "Dringend"
QStringList TaskCompletions(); // "0 %" ... "100 %"
// "(Noch n Zeichen)" for the description (255) and the contact-log note (100).
QString RemainingCharsText(int capacity, int used);
inline constexpr char TaskDateInvalidText[] = "Das Datum der Fertigstellung ist ungültig!";
inline constexpr char CloseDateInvalidText[] = "Das Datum bei Abgeschlossen ist ungültig!";
inline constexpr char NoFreeTaskIDText[] =
    "Es ist keine freie Aufgabennummer mehr vorhanden (alle 100.000 sind vergeben). Die Aufgabe wurde nicht "
    "gespeichert.";
inline constexpr char TaskListFullText[] =
    "Die Aufgabenliste ist voll: alle 100.000 Aufgabennummern sind vergeben. Entfernen Sie zuerst eine Aufgabe.";
inline constexpr char DeleteTasksQuestion[] = "Gewählte Aufgaben entfernen?";
