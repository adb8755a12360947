#pragma once

// The one rule of every save dialog, and the question before a window closes over work
// that exists nowhere else. Callers open the save dialog through GetSaveFileNameWithFilter
// (Services.h), which applies the rule to what the user typed and chose.

#include <QString>

#include <functional>

class QWidget;

// The file to write for the name typed and the entry chosen (filterIndex, from 1) in a
// filter of description|pattern pairs as the callers write them (or in Qt's form): a name
// whose extension is one an entry offers (compared in a-z without case, the chosen entry
// first) keeps its name and chooses that entry's format, filterIndex turning to it
// ("Angebot.pdf" with JPG chosen: a PDF); any other name, with another extension or none,
// gets the chosen entry's first extension ("brief.txt" with JPG chosen: "brief.txt.jpg").
// Wildcard patterns ("*.*") choose nothing and add nothing; an empty name (cancelled)
// stays empty.
QString SaveDialogFileName(const QString& typed, const QString& filter, int& filterIndex);

// The save dialog for a filter of one format, whose entry needs no telling.
QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);

// Before a window closes over work that exists nowhere else: the warning sound and the
// question (Ja/Nein/Abbrechen). "Ja" runs save and lets the window close only when nothing
// is left unsaved after it (a save cancelled or failed keeps the window), "Nein" closes,
// "Abbrechen" stays. No question while nothing is unsaved, nor while the program ends
// without questions: then the window closes as with "Nein".
bool MayCloseUnsaved(const QString& question, const std::function<void()>& save,
                     const std::function<bool()>& unsaved);

// The program ends without asking (a signal, a session end whose manager allows no
// question): a question then would hold the end until someone answers, and the manager
// does not wait. Once set, it holds for the rest of the run.
void SetEndingWithoutQuestions(bool ending);
