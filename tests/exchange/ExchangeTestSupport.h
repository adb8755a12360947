#pragma once

// What the exchange tests share: a fresh data folder with empty data files beside an
// emptied output folder.

#include "FuncUnit.h"
#include "VarUnit.h"

#include <QDir>
#include <QString>

inline bool FreshFolders(const QString& data, const QString& out)
{
  QDir(data).removeRecursively();
  QDir(out).removeRecursively();
  if (!QDir().mkpath(data) || !QDir().mkpath(out))
    return false;
  SetDataFolder(data);
  StartPassword.clear();
  CreateMissingDataFiles();
  return true;
}
