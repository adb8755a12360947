#pragma once

// What the help checks of both programs share: the captions a user can read on a window
// (titles, labels, buttons, check boxes, group boxes, tabs, menu entries, hints of the
// self-drawn controls, the accessible name of a control that paints its own heading), and
// the comparison of a page's captions line with them.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// Every caption of the window and its children, in the form HelpCaptionKey gives.
QSet<QString> WindowCaptionKeys(const QWidget& window);

// The captions of the page (context) in the folder that none of the windows has; the
// page's own reasons when it cannot be read.
QStringList CaptionsMissingFromWindows(const QString& pageFolder, int context,
                                       const std::vector<const QWidget*>& windows);

// The captions of the buttons and check boxes of the windows that the page does not name
// in its captions line: a page must describe every button.
QStringList ButtonsMissingFromPage(const QString& pageFolder, int context,
                                   const std::vector<const QWidget*>& windows);

// The help context numbers named in the sources of these folders: the literal numbers in
// calls of ShowHelpTopic, ShowHelpContext, ShowTopic and SetHelpContext, and in
// constants whose name ends in HelpContext, and the literals a routine named
// ...HelpContextOf returns; with the file and line of each use.
struct THelpContextUse {
  int Context = -1;
  QString Where; // "calendar/TermNewUnit.cpp:217"
};
// Numbers below minimum are taken for other arguments (the organizer's help numbers have
// four digits; Chimewell's are small).
QList<THelpContextUse> HelpContextsInSources(const QString& sourceRoot, const QStringList& folders,
                                             int minimum = 0);
