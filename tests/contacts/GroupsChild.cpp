// A second process for the groups tests: saves the groups file of a data folder and can
// stop itself at a named step of the atomic write, where the test kills it.
//   tests_contacts_child <data folder> save-groups <new group text> [<step to stop at>]
#include "DataFolderLock.h"
#include "Errors.h"
#include "GroupRules.h"
#include "VarUnit.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc < 4)
    return 2;
  const std::string stopAt = argc > 4 ? argv[4] : "";
  SetRecordStepObserver([stopAt](const char* step) {
    if (step == stopAt) {
      std::printf("STOPPED %s\n", step);
      std::fflush(stdout);
      for (;;)
        ::pause();
    }
  });
  try {
    SetDataFolder(QString::fromLocal8Bit(argv[1]));
    TGroupList groups = LoadGroupsFile(GroupsFileName);
    groups.append({QString::fromLocal8Bit(argv[3]), {}});
    SaveGroupsFile(GroupsFileName, groups);
  } catch (const Exception& e) {
    std::printf("ERROR %s\n", e.Message().toStdString().c_str());
    return 3;
  }
  std::printf("DONE\n");
  return 0;
}
