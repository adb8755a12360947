#include "HelpPageCheck.h"

#include "HelpPages.h"
#include "KVTLinkLabel.h"
#include "KVTSnapLine.h"
#include "VistaBarBase.h"
#include "VistaButtonBase.h"
#include "VistaCaptionBase.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaQuadCap.h"
#include "VistaTitleBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QWidget>

namespace {

void Add(QSet<QString>& keys, const QString& text)
{
  // A label may carry several lines; each one is a caption of its own as well.
  const QString key = HelpCaptionKey(text);
  if (!key.isEmpty())
    keys.insert(key);
  if (text.contains(QLatin1Char('\n')))
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (const QString k = HelpCaptionKey(line); !k.isEmpty())
        keys.insert(k);
}

// The captions of one object that a user reads on the screen.
void AddObject(QSet<QString>& keys, const QObject& o)
{
  if (const auto* w = qobject_cast<const QWidget*>(&o)) {
    Add(keys, w->toolTip());
    // A control that paints its own heading names it for screen readers as well.
    Add(keys, w->accessibleName());
    if (w->isWindow())
      Add(keys, w->windowTitle());
  }
  if (const auto* a = qobject_cast<const QAction*>(&o)) {
    Add(keys, a->text());
    Add(keys, a->toolTip());
  }
  if (const auto* l = dynamic_cast<const QLabel*>(&o))
    Add(keys, l->text());
  if (const auto* b = dynamic_cast<const QAbstractButton*>(&o))
    Add(keys, b->text());
  if (const auto* g = dynamic_cast<const QGroupBox*>(&o))
    Add(keys, g->title());
  if (const auto* e = dynamic_cast<const QLineEdit*>(&o))
    Add(keys, e->placeholderText());
  if (const auto* c = dynamic_cast<const QComboBox*>(&o)) {
    for (int i = 0; i < c->count(); ++i)
      Add(keys, c->itemText(i));
  }
  if (const auto* t = dynamic_cast<const QTabBar*>(&o)) {
    for (int i = 0; i < t->count(); ++i)
      Add(keys, t->tabText(i));
  }
  if (const auto* v = dynamic_cast<const TVistaControl*>(&o))
    Add(keys, v->Hint());
  if (const auto* v = dynamic_cast<const TVistaCaptionBase*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaTitleBar*>(&o))
    Add(keys, v->Legende());
  if (const auto* v = dynamic_cast<const TVistaToolButtonBase*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaPopEntryBase*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaBarBase*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaQuadButton*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaCheckBox*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaGroupBox*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaQuadCap*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaMenuTab*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TVistaQTab*>(&o))
    Add(keys, v->Caption());
  if (const auto* v = dynamic_cast<const TKVTSnapLine*>(&o)) {
    Add(keys, v->Caption());
    Add(keys, v->SnappedHint());
    Add(keys, v->UnSnappedHint());
  }
}

// Captions of the buttons and check boxes only: what a page must name.
void AddButton(QStringList& captions, const QObject& o)
{
  QString caption;
  if (const auto* v = dynamic_cast<const TVistaQuadButton*>(&o))
    caption = v->Caption();
  else if (const auto* v = dynamic_cast<const TVistaCheckBox*>(&o))
    caption = v->Caption();
  else if (const auto* b = dynamic_cast<const QAbstractButton*>(&o))
    caption = b->text();
  const QString key = HelpCaptionKey(caption);
  if (!key.isEmpty() && !captions.contains(key))
    captions << key;
}

std::optional<THelpPageSource> ReadPage(const QString& folder, int context, QString* error)
{
  const QString name = HelpFileOfContext(context);
  QFile file(QDir(folder).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = name + QStringLiteral(": no such page");
    return std::nullopt;
  }
  return ParseHelpPage(name, file.readAll(), error);
}

} // namespace

QSet<QString> WindowCaptionKeys(const QWidget& window)
{
  QSet<QString> keys;
  AddObject(keys, window);
  for (const QObject* o : window.findChildren<QObject*>())
    AddObject(keys, *o);
  return keys;
}

QStringList CaptionsMissingFromWindows(const QString& pageFolder, int context,
                                       const std::vector<const QWidget*>& windows)
{
  QString error;
  const auto page = ReadPage(pageFolder, context, &error);
  if (!page)
    return {error};
  QSet<QString> keys;
  for (const QWidget* w : windows)
    keys.unite(WindowCaptionKeys(*w));
  QStringList missing;
  for (const QString& caption : page->Captions)
    if (!keys.contains(HelpCaptionKey(caption)))
      missing << caption;
  return missing;
}

QStringList ButtonsMissingFromPage(const QString& pageFolder, int context,
                                   const std::vector<const QWidget*>& windows)
{
  QString error;
  const auto page = ReadPage(pageFolder, context, &error);
  if (!page)
    return {error};
  QSet<QString> named;
  for (const QString& caption : page->Captions)
    named.insert(HelpCaptionKey(caption));
  QStringList buttons;
  for (const QWidget* w : windows) {
    AddButton(buttons, *w);
    for (const QObject* o : w->findChildren<QObject*>())
      AddButton(buttons, *o);
  }
  QStringList missing;
  for (const QString& b : buttons)
    if (!named.contains(b))
      missing << b;
  return missing;
}

QList<THelpContextUse> HelpContextsInSources(const QString& sourceRoot, const QStringList& folders,
                                             int minimum)
{
  // A help number is a literal in one of the help calls, in a constant (or a table of
  // them) whose name ends in HelpContext or HelpContexts, or returned by a routine
  // named ...HelpContextOf.
  static const QRegularExpression call(
      QStringLiteral("\\b(?:ShowHelpTopic|ShowHelpContext|ShowTopic|ShowHelpWindow|SetHelpContext)\\s*\\(([^;]*?)\\)\\s*[;,)]"));
  static const QRegularExpression constant(
      QStringLiteral("HelpContexts?\\b[^=;(]*=\\s*\\{?([0-9,\\s]+)\\}?\\s*;"));
  static const QRegularExpression number(QStringLiteral("(?<![A-Za-z_0-9.])([0-9]+)(?![A-Za-z_0-9.])"));
  // A routine named ...HelpContextOf turns a mode into its help number: every literal it
  // returns is one (a switch of cases, one number each).
  static const QRegularExpression routine(QStringLiteral("\\bHelpContextOf\\s*\\([^;]*$"));
  static const QRegularExpression returned(QStringLiteral("\\breturn\\s+([0-9]+)\\s*;"));
  QList<THelpContextUse> uses;
  for (const QString& folder : folders) {
    QDirIterator it(QDir(sourceRoot).filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        continue;
      const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
      bool inRoutine = false;
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().startsWith(QStringLiteral("//")))
          continue;
        if (line.startsWith(QLatin1Char('}')))
          inRoutine = false;
        else if (!line.startsWith(QLatin1Char(' ')) && routine.match(line).hasMatch())
          inRoutine = true;
        const QString where = QDir(sourceRoot).relativeFilePath(path) + QLatin1Char(':') + QString::number(i + 1);
        auto collect = [&](const QString& text) {
          for (auto n = number.globalMatch(text); n.hasNext();)
            if (const int context = n.next().captured(1).toInt(); context >= minimum)
              uses << THelpContextUse{context, where};
        };
        for (auto m = call.globalMatch(line); m.hasNext();) {
          QString args = m.next().captured(1);
          // SetHelpContext(window, number): the window is no number.
          collect(args);
        }
        for (auto m = constant.globalMatch(line); m.hasNext();)
          collect(m.next().captured(1));
        if (inRoutine)
          for (auto m = returned.globalMatch(line); m.hasNext();)
            collect(m.next().captured(1));
      }
    }
  }
  return uses;
}
