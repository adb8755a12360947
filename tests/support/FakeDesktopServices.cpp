/*
 * Plays keyring and file dialogs from memory: secrets live in a map, while each dialog call is
 * logged and then takes the next queued answer.
 */
#include "FakeDesktopServices.h"

bool TFakeKeyring::Store(const QString& host, const QString& user, const QString& password)
{
  // Refuses blocks storing only; secrets already held can still be found and cleared.
  if (Unavailable || Refuses)
    return false;
  Secrets[{host, user}] = password;
  return true;
}

QString TFakeKeyring::Find(const QString& host, const QString& user)
{
  // Unlike operator[], find adds no empty entry on a miss.
  const auto it = Secrets.find({host, user});
  return Unavailable || it == Secrets.end() ? QString() : it->second;
}

bool TFakeKeyring::Clear(const QString& host, const QString& user)
{
  if (Unavailable)
    return false;
  // Clearing an absent secret also succeeds.
  Secrets.erase({host, user});
  return true;
}

QStringList TFakeFileLists::GetOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                                             const QString& filter)
{
  Calls.push_back({caption, dir, filter});
  if (Answers.empty())
    return {};
  QStringList answer = Answers.front();
  Answers.pop_front();
  return answer;
}

QString TFakeFilterOpen::GetOpenFileNameAt(QWidget*, const QString& caption, const QString& dir,
                                           const QString& filter, int filterIndex)
{
  // Logged before the queue check, so a call with no answer left, which returns as cancelled,
  // still counts.
  Calls.push_back({caption, dir, filter, filterIndex});
  if (Answers.empty())
    return {};
  QString answer = Answers.front();
  Answers.pop_front();
  return answer;
}
