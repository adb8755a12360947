#include "MailRules.h"

TRecipient SplitRecipientItem(const QString& item)
{
  const qsizetype hash = item.indexOf(QLatin1Char('#'));
  if (hash < 0)
    return {QString(), item};
  return {item.left(hash), item.mid(hash + 1)};
}

QString RecipientCountText(int count)
{
  if (count <= 0)
    return QStringLiteral("Kein Empfänger vorhanden");
  return QString::number(count) + QStringLiteral(" Empfänger vorhanden");
}
