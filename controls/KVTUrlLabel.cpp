/*
 * Turns the label's stored address into a checked web URL when the link is opened. The constructor
 * copies the shared defaults, so changing them affects only labels made afterwards. OpenTarget
 * reads FUrl, not the caption, and passes on WebUrl's result with the reason for a refusal.
 */
#include "KVTUrlLabel.h"

TLinkLabelDefaults& LinkLabelDefaults()
{
  static TLinkLabelDefaults defaults;
  return defaults;
}

TKVTUrlLabel::TKVTUrlLabel(QWidget* parent) : TKVTLinkLabel(parent)
{
  const TLinkLabelDefaults& d = LinkLabelDefaults();
  FUrl = d.Url;
  SetCaption(d.Url);
  setToolTip(d.UrlHint);
}

QUrl TKVTUrlLabel::WebUrl(const QString& text, QString* error)
{
  const QString trimmed = text.trimmed();
  auto refuse = [&](const QString& why) {
    if (error)
      *error = why;
    return QUrl();
  };
  if (trimmed.isEmpty())
    return refuse(QStringLiteral("Es ist keine Internetadresse angegeben."));
  QString candidate = trimmed;
  // A scheme is letters, digits, "+", "-" or "." before the first ":" ("www.x.de:8080" has none
  // in that sense only when what follows the colon is a port).
  const QUrl probe(trimmed, QUrl::StrictMode);
  const QString scheme = probe.isValid() ? probe.scheme().toLower() : QString();
  const bool hostWithPort = !scheme.isEmpty() && trimmed.contains(u'.') &&
                            trimmed.section(u':', 0, 0).contains(u'.');
  if (scheme.isEmpty() || hostWithPort)
    candidate = QStringLiteral("http://") + trimmed;
  else if (scheme != u"http" && scheme != u"https")
    return refuse(QStringLiteral("Die Adresse \"%1\" ist keine Internetadresse (http oder https) "
                                 "und wird nicht geöffnet.")
                      .arg(trimmed));
  const QUrl url(candidate, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || url.host().contains(u' '))
    return refuse(QStringLiteral("Die Internetadresse \"%1\" ist ungültig.").arg(trimmed));
  return url;
}

void TKVTUrlLabel::OpenTarget()
{
  QString error;
  const QUrl url = WebUrl(FUrl, &error);
  OpenCheckedUrl(url, error);
}
