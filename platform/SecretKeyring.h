#pragma once

// The desktop keyring over libsecret (the Secret Service of GNOME Keyring, KWallet ...).
// Before the first use it asks the session bus, with a deadline of one second, whether a
// Secret Service is there or can be started; without one every call answers at once.

#include "Services.h"

class TSecretKeyring final : public IKeyring {
public:
  bool Available() override;
  bool Store(const QString& host, const QString& user, const QString& password) override;
  QString Find(const QString& host, const QString& user) override;
  bool Clear(const QString& host, const QString& user) override;

  // The bus answers within this many milliseconds or the keyring counts as missing.
  static constexpr int ProbeTimeoutMs = 1000;

private:
  int FState = -1; // -1 not asked yet, 0 missing, 1 there
};
