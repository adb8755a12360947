// The settings file: arbitrary bytes as "Marlevio.ini". The profile must take anything,
// write an untouched file back byte for byte where the text allows it, and the settings
// read from it must be valid and stable across a save.

#include "FuzzSupport.h"

#include "IniFile.h"
#include "SettingsUnit.h"
#include "VarUnit.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

TIniFile Parse(QByteArray bytes)
{
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TIniFile ini;
  ini.Load(buffer);
  return ini;
}

bool IsUtf8(const QByteArray& bytes)
{
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = d.decode(bytes);
  return !d.hasError();
}

// A file whose first line ends in CR LF is written with CR LF throughout; only a file
// that keeps that rule can come back unchanged.
bool UniformLineBreaks(const QByteArray& bytes)
{
  const qsizetype lf = bytes.indexOf('\n');
  if (lf <= 0 || bytes[lf - 1] != '\r')
    return true;
  for (qsizetype i = lf + 1; i < bytes.size(); ++i)
    if (bytes[i] == '\n' && bytes[i - 1] != '\r')
      return false;
  return true;
}

struct TSnapshot {
  TFormSettings Form;
  QList<QString> Texts;
  QList<int> Ints;
  QList<bool> Bools;
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Take(TFormSettings& form)
{
  TSnapshot s;
  s.Form = form;
  for (const TSetting& t : SettingsTable(form, -1)) {
    if (auto b = std::get_if<bool*>(&t.Target))
      s.Bools.append(**b);
    else if (auto i = std::get_if<int*>(&t.Target))
      s.Ints.append(**i);
    else
      s.Texts.append(*std::get<QString*>(t.Target));
  }
  return s;
}

void Check(const QByteArray& input)
{
  TIniFile ini;
  if (!FuzzRun("load", [&] { ini = Parse(input); }))
    return;
  const QByteArray out = ini.ToBytes();
  if (IsUtf8(input) && UniformLineBreaks(input))
    FUZZ_CHECK_EQ(out, input);
  FUZZ_CHECK_EQ(Parse(out).ToBytes(), out);

  // Every value reads the same after a save.
  const TIniFile back = Parse(out);
  for (const QString& section : ini.ReadSections().mid(0, 40))
    for (const QString& key : ini.ReadSection(section).mid(0, 40))
      FUZZ_CHECK_EQ(back.ReadString(section, key, QStringLiteral("\x01")),
                    ini.ReadString(section, key, QStringLiteral("\x02")));

  // The settings: checked values, stable through a save and a second load.
  TFormSettings form;
  ReadSettings(ini, form, -1);
  FUZZ_CHECK(LetterStyle >= 1 && LetterStyle <= 3);
  FUZZ_CHECK(PlannerHintDesign >= 1 && PlannerHintDesign <= 2);
  FUZZ_CHECK(PlanViewMode >= 0 && PlanViewMode <= 2);
  FUZZ_CHECK(PreviewFitMode >= 1 && PreviewFitMode <= 3);
  FUZZ_CHECK(form.Left >= 0 && form.Top >= 0);
  for (int w : form.ContactColumns)
    FUZZ_CHECK(w >= 20);
  for (const QString& n : SelfDefNames)
    FUZZ_CHECK(n.size() <= 30);
  const TSnapshot first = Take(form);

  TIniFile saved = ini;
  WriteSettings(saved, form);
  const QByteArray savedBytes = saved.ToBytes();
  TFormSettings again;
  ReadSettings(Parse(savedBytes), again, -1);
  // A line break inside a text is written as a blank; apart from that a save keeps it.
  TSnapshot expected = first;
  for (QString& t : expected.Texts)
    t = t.replace(u'\r', u' ').replace(u'\n', u' ');
  FUZZ_CHECK(Take(again) == expected);
  WriteSettings(saved, again);
  FUZZ_CHECK_EQ(saved.ToBytes(), savedBytes);
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
