#pragma once

// Windows that hold what the user typed until a button of theirs stores it (a note, a
// group's name). When the desktop session ends and its manager lets the program ask, each
// such window that holds input not yet stored is asked about: store it, drop it, or keep
// the session (the logout is called off). Without that leave (a signal, a manager that
// allows no question) the end goes on as it always does.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

class ITypedInput {
public:
  virtual ~ITypedInput() = default;
  // True while the window's fields hold input other than what it was opened with.
  virtual bool HoldsTypedInput() const = 0;
  // Stores the input as the window's own save button does; false when it was not stored
  // (refused or failed: the window stays open and has said why).
  virtual bool StoreTypedInput() = 0;
};

// The values of every field the user can type into or set in a window (line and text
// edits, editable lists, check and radio buttons, spin and date boxes), in a fixed order:
// two readings differ exactly when a field was changed in between.
QStringList FieldValues(const QWidget& window);

// The visible windows of the application that hold typed input, innermost (the active
// modal one) first.
QList<QWidget*> WindowsWithTypedInput();

// What the user answered for the windows given.
enum class TTypedInputAnswer {
  Go,   // every window stored or dropped: the session may end
  Stay, // "Abbrechen", or a store that did not succeed: the session goes on
};

// Asks about each window, in order, with "Ja" (store), "Nein" (drop), "Abbrechen" (stay);
// a window that is stored but still holds input (its store refused or failed) ends the
// questions with Stay. Dropped windows are left as they are: the end of the session
// closes them as their "Abbrechen" does.
TTypedInputAnswer AskAboutTypedInput(const QList<QWidget*>& windows);

// The question for one window, by its title.
QString TypedInputQuestion(const QString& title);

// Answers the session manager's save request for the life of context: where the manager
// lets the program ask (a logout from the desktop's menu), the windows holding typed input
// are asked about and "Abbrechen" calls the logout off; then saved runs (what the program
// writes whenever the session saves). A manager that allows no question asks nothing.
void AskAboutTypedInputAtSessionEnd(QObject* context, std::function<void()> saved);
