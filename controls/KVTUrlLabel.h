#pragma once

// A link label that opens its Url in the browser. Only web addresses are opened: http and
// https, a bare host gets "http://"; anything else (file:, javascript:, a program path)
// is refused with a message, because the address often comes from a contact record.

#include "KVTLinkLabel.h"

#include <QUrl>

// The maker's web and mail address and the hints the labels start with; a build or the
// program's settings may change them before the labels are made.
struct TLinkLabelDefaults {
  QString Url = QStringLiteral("https://www.korvanta.de");
  QString UrlHint = QStringLiteral("Korvanta-Online...");
  QString MailAdress = QStringLiteral("info@korvanta.de");
  QString MailHint = QStringLiteral("Nachricht an Korvanta...");
};
TLinkLabelDefaults& LinkLabelDefaults();

class TKVTUrlLabel : public TKVTLinkLabel {
  Q_OBJECT

public:
  explicit TKVTUrlLabel(QWidget* parent = nullptr);

  // Read and written directly; the caption stays as it is.
  QString FUrl;
  QString Url() const { return FUrl; }
  void SetUrl(const QString& value) { FUrl = value; }

  // The address to open, or an invalid QUrl with the reason in `error`.
  static QUrl WebUrl(const QString& text, QString* error = nullptr);

protected:
  void OpenTarget() override;
};
