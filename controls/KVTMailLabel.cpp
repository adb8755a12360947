/*
 * Checks a mail address and opens it as a mailto url when the label is clicked. The constructor
 * takes caption, target and tooltip from the shared link defaults; the check runs at the click, on
 * whatever FMailAdress holds then.
 */
#include "KVTMailLabel.h"

#include "KVTUrlLabel.h"

#include <QRegularExpression>

TKVTMailLabel::TKVTMailLabel(QWidget* parent) : TKVTLinkLabel(parent)
{
  const TLinkLabelDefaults& d = LinkLabelDefaults();
  FMailAdress = QStringLiteral("mailto:") + d.MailAdress;
  SetCaption(d.MailAdress);
  setToolTip(d.MailHint);
}

QUrl TKVTMailLabel::MailUrl(const QString& text, QString* error)
{
  QString address = text.trimmed();
  if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
    address = address.mid(7).trimmed();
  // One address: no blanks, no second "@", nothing that starts headers ("?", "&") or
  // separates several recipients.
  static const QRegularExpression plain(
      QStringLiteral("^[^\\s@?&<>\",;:()\\[\\]\\\\]+@[^\\s@?&<>\",;:()\\[\\]\\\\/]+\\.[^\\s@?&<>\",;:()\\[\\]\\\\/.]+$"));
  if (!plain.match(address).hasMatch()) {
    if (error)
      *error = address.isEmpty()
                   ? QStringLiteral("Es ist keine E-Mail-Adresse angegeben.")
                   : QStringLiteral("Die E-Mail-Adresse \"%1\" ist ungültig.").arg(address);
    return QUrl();
  }
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  // DecodedMode takes the address literally, so a percent sign is not read as an escape.
  url.setPath(address, QUrl::DecodedMode);
  return url;
}

void TKVTMailLabel::OpenTarget()
{
  QString error;
  const QUrl url = MailUrl(FMailAdress, &error);
  OpenCheckedUrl(url, error);
}
