// Writes the seed corpora of the fuzz targets with the program's own writers, so every
// seed is a file the programs really produce. Run by "scripts/fuzz --seeds"; the output
// is committed under fuzz/corpus/<target>/.

#include "FuzzSupport.h"

#include "IniFile.h"
#include "SettingsUnit.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>

namespace {

QString Out;

void Seed(const char* target, const char* name, const QByteArray& bytes)
{
  const QString dir = Out + "/" + target;
  QDir().mkpath(dir);
  QFile f(dir + "/" + name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    std::exit(1);
  }
}

void SettingsSeeds()
{
  TFormSettings form;
  ReadSettings(TIniFile(), form, 0);
  TIniFile ini;
  WriteSettings(ini, form);
  Seed("fuzz_settings", "defaults.ini", ini.ToBytes());

  form.Maximized = true;
  SelfDefNames[0] = QStringLiteral("Größe; Komma, \\Pfad\\ = x");
  TIniFile mail;
  mail.WriteBool("EMAIL", "SSL", true);
  mail.WriteString("EXPORT", "DBPath", "C:\\Users\\x\\Desktop");
  WriteSettings(mail, form);
  Seed("fuzz_settings", "maximized-and-foreign.ini", mail.ToBytes());

  Seed("fuzz_settings", "hand-written-crlf.ini",
       "; Kommentar\r\n[terms]\r\nviewmode = 5\r\nDesign=$2\r\n\r\n[CONTLIST]\r\nCol3=5\r\n");
  Seed("fuzz_settings", "legacy-codepage.ini", "[SELFDEF]\nNames1=Gr\xF6\xDF" "e \x80\n[WINDOW]\nTop=-50\n");
}

void Win1252Seeds()
{
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  Seed("fuzz_win1252", "all-bytes", all);
  const QString text = QStringLiteral("Größe € „Zitat“ — \U0001F600");
  Seed("fuzz_win1252", "utf16-text", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

void DateSeeds()
{
  const char* texts[] = {"1.2.1970", "01.02.70", "5.3.", "31.12.2026 23:59", "29.02.2024 0:0",
                         "9:5", "09:05:30", "23:59:59", "-12", "2147483647", " 12.10.2026 "};
  int n = 0;
  for (const char* t : texts)
    Seed("fuzz_dates", QByteArray::number(++n).constData(), t);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  FuzzInit(&argc, &argv);
  Out = QString::fromLocal8Bit(argv[1]);
  SettingsSeeds();
  Win1252Seeds();
  DateSeeds();
  return 0;
}
