#pragma once

// A link label that opens a new mail to its address. Only a plain address is accepted;
// it is handed on as an encoded mailto address, so no header or body can be smuggled in.

#include "KVTLinkLabel.h"

#include <QUrl>

class TKVTMailLabel : public TKVTLinkLabel {
  Q_OBJECT

public:
  explicit TKVTMailLabel(QWidget* parent = nullptr);

  // "mailto:" + address, read and written directly; the caption stays as it is.
  QString FMailAdress;
  QString MailAdress() const { return FMailAdress; }
  void SetMailAdress(const QString& value) { FMailAdress = value; }

  // The mailto address for "mailto:a@b.de" or "a@b.de", or an invalid QUrl with the reason.
  static QUrl MailUrl(const QString& text, QString* error = nullptr);

protected:
  void OpenTarget() override;
};
