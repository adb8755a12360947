#pragma once

// Rules of the e-mail dialog that need no widgets: recipient items, count texts and the
// send predicate. The dialog's timer and handlers ask these, tests call them by table.

#include <QString>
#include <QStringList>

// One recipient as the lists hold it: name + "#" + address. The first "#" separates and
// nothing escapes it, so a name holding "#" is split there; an item without "#" is an
// address with an empty name.
struct TRecipient {
  QString Name;
  QString Address;
};

TRecipient SplitRecipientItem(const QString& item);

// "Kein Empfänger vorhanden" / "<n> Empfänger vorhanden".
QString RecipientCountText(int count);
