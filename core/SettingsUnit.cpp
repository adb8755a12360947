#include "SettingsUnit.h"

#include "FuncUnit.h"
#include "IniFile.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VarUnit.h"

namespace {

TSetting Bool(const QString& section, const QString& key, bool* target, bool def)
{
  TSetting s;
  s.Section = section;
  s.Key = key;
  s.Target = target;
  s.Default = def;
  return s;
}

TSetting Int(const QString& section, const QString& key, int* target, int def)
{
  TSetting s;
  s.Section = section;
  s.Key = key;
  s.Target = target;
  s.Default = def;
  return s;
}

// A value outside min..max reads as fallback.
TSetting Int(const QString& section, const QString& key, int* target, int def, int min, int max, int fallback)
{
  TSetting s = Int(section, key, target, def);
  s.Min = min;
  s.Max = max;
  s.Fallback = fallback;
  return s;
}

TSetting Text(const QString& section, const QString& key, QString* target, const QString& def, int maxLength = 0)
{
  TSetting s;
  s.Section = section;
  s.Key = key;
  s.Target = target;
  s.Default = def;
  s.MaxLength = maxLength;
  return s;
}

TSetting NormalBounds(TSetting s)
{
  s.NormalBoundsOnly = true;
  return s;
}

// Cut to a capacity of characters without splitting a surrogate pair. Blanks the cut
// leaves at the end go too: the next load would drop them, and a setting must read the
// same after every save.
QString CutText(const QString& s, int maxLength)
{
  if (maxLength <= 0 || s.size() <= maxLength)
    return s;
  qsizetype n = maxLength;
  if (s[n - 1].isHighSurrogate())
    --n;
  while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == u'\t' || s[n - 1] == u'\r'))
    --n;
  return s.left(n);
}

constexpr int IntMax = std::numeric_limits<int>::max();

} // namespace

std::vector<TSetting> SettingsTable(TFormSettings& form, int printerDefault)
{
  const QString WINDOW = QStringLiteral("WINDOW"), SPLITTER = QStringLiteral("SPLITTER"),
                SELFDEF = QStringLiteral("SELFDEF"), CONTLIST = QStringLiteral("CONTLIST"),
                LETTER = QStringLiteral("LETTER"), TERMS = QStringLiteral("TERMS"),
                REMIND = QStringLiteral("REMIND"), PREVIEW = QStringLiteral("PREVIEW"),
                PRINTER = QStringLiteral("PRINTER");
  std::vector<TSetting> t = {
      Bool(WINDOW, "Maximized", &form.Maximized, false),
      NormalBounds(Int(WINDOW, "Left", &form.Left, 2, 0, IntMax, 0)),
      NormalBounds(Int(WINDOW, "Top", &form.Top, 8, 0, IntMax, 0)),
      NormalBounds(Int(WINDOW, "Width", &form.Width, 1000)),
      NormalBounds(Int(WINDOW, "Height", &form.Height, 700)),

      Int(SPLITTER, "Terms", &form.SplitterTerms, 200),
      Int(SPLITTER, "Details", &form.SplitterDetails, 200),
      Int(SPLITTER, "Meet", &form.SplitterMeet, 200),
      Int(SPLITTER, "Groups", &form.SplitterGroups, 200),
      Int(SPLITTER, "Docus", &form.SplitterDocus, 200),
      Int(SPLITTER, "Files", &form.SplitterFiles, 200),
      Int(SPLITTER, "Documents", &form.SplitterDocuments, 250),
      // Beside the sizes: whether a snap line has folded its pane away (1) or not (0).
      Bool(SPLITTER, "PinBoardFolded", &form.PinBoardFolded, false),
      Bool(SPLITTER, "PreviewFolded", &form.PreviewFolded, false),

      Text(SELFDEF, "Caption", &SelfDefCaption, QStringLiteral("Kundendaten")),
      Text(SELFDEF, "Names1", &SelfDefNames[0], QStringLiteral("Kundennummer:"), 30),
      Text(SELFDEF, "Names2", &SelfDefNames[1], QStringLiteral("Bezirk:"), 30),
      Text(SELFDEF, "Names3", &SelfDefNames[2], QStringLiteral("Betreuer:"), 30),
      Text(SELFDEF, "Names4", &SelfDefNames[3], QStringLiteral("Letzter Kontakt:"), 30),
      Text(SELFDEF, "Names5", &SelfDefNames[4], QStringLiteral("Bemerkung:"), 30),
  };
  // A column's default is its width at this moment: the list may have been laid out
  // before the settings are read.
  for (int i = 0; i < form.ContactColumns.size(); ++i)
    t.push_back(Int(CONTLIST, QStringLiteral("Col%1").arg(i), &form.ContactColumns[i],
                    form.ContactColumns[i], 20, IntMax, 20));
  const TSetting rest[] = {
      Int(LETTER, "Style", &LetterStyle, 1, 1, 3, 1),
      Bool(LETTER, "AutoRoll", &LetterAutoRoll, true),
      Text(LETTER, "FontName", &LetterFontName, QStringLiteral("Verdana")),
      Bool(LETTER, "Below", &LetterBelow, true),
      Bool(LETTER, "Fold", &LetterFold, true),
      Bool(LETTER, "ShowAddText", &LetterShowAddText, false),
      Text(LETTER, "AddText", &LetterAddText, QString()),

      // Region, WorkStart and WorkEnd are checked by the planner and the month pages,
      // which know what they can show.
      Int(TERMS, "Region", &HolidayRegion, 0),
      Bool(TERMS, "Special", &ShowSpecialDays, true),
      Int(TERMS, "Design", &PlannerHintDesign, 1, 1, 2, 1),
      Bool(TERMS, "AutoFocus", &PlannerAutoFocus, true),
      Bool(TERMS, "TermsList", &ShowTermsList, true),
      Bool(TERMS, "CalPages", &ShowCalPages, true),
      Bool(TERMS, "LapInfo", &ShowLapInfo, true),
      Int(TERMS, "WorkStart", &WorkStart, 6),
      Int(TERMS, "WorkEnd", &WorkEnd, 18),
      Bool(TERMS, "Check", &TermsCheck, true),
      Int(QStringLiteral("Terms"), "ViewMode", &PlanViewMode, 2, 0, 2, 2),

      Bool(REMIND, "Birthday", &RemindBirthday, true),

      Bool(PREVIEW, "Offset", &form.PreviewOffset, false),
      Int(PREVIEW, "FitMode", &PreviewFitMode, 3, 1, 3, 3),

      Int(PRINTER, "Index", &PrinterIndex, printerDefault),
      // Beside the index: the choice found again by its name when printers came or went.
      Text(PRINTER, "Name", &PrinterName, QString()),
      Bool(PRINTER, "NoticeShown", &form.NoPrinterNoticeShown, false),

      // The map search of the contacts: the service's search address and its name.
      Text(QStringLiteral("MAPS"), "Url", &MapServiceUrl, QStringLiteral("https://maps.google.com/maps")),
      Text(QStringLiteral("MAPS"), "Name", &MapServiceName, QStringLiteral("Google Maps")),
  };
  t.insert(t.end(), std::begin(rest), std::end(rest));
  return t;
}

void ReadSettings(const TIniFile& ini, TFormSettings& form, int printerDefault)
{
  for (const TSetting& s : SettingsTable(form, printerDefault)) {
    if (bool* const* b = std::get_if<bool*>(&s.Target)) {
      **b = ini.ReadBool(s.Section, s.Key, std::get<bool>(s.Default));
    } else if (int* const* i = std::get_if<int*>(&s.Target)) {
      const int v = ini.ReadInteger(s.Section, s.Key, std::get<int>(s.Default));
      **i = (v < s.Min || v > s.Max) ? s.Fallback : v;
    } else {
      *std::get<QString*>(s.Target) = CutText(ini.ReadString(s.Section, s.Key, std::get<QString>(s.Default)),
                                              s.MaxLength);
    }
  }
}

void WriteSettings(TIniFile& ini, const TFormSettings& form)
{
  // The table binds to a form it may write into; saving only reads through it.
  TFormSettings copy = form;
  // Only a printer seen ends a stretch without one; a run that saw none and still holds
  // the value it read at its start must not take back a notice stored since.
  if (!copy.PrinterSeen && ini.ReadBool(QStringLiteral("PRINTER"), QStringLiteral("NoticeShown"), false))
    copy.NoPrinterNoticeShown = true;
  for (const TSetting& s : SettingsTable(copy, 0)) {
    if (s.NormalBoundsOnly && copy.Maximized)
      continue;
    if (bool* const* b = std::get_if<bool*>(&s.Target))
      ini.WriteBool(s.Section, s.Key, **b);
    else if (int* const* i = std::get_if<int*>(&s.Target))
      ini.WriteInteger(s.Section, s.Key, **i);
    else
      ini.WriteString(s.Section, s.Key, *std::get<QString*>(s.Target));
  }
}

int StoredPrinterIndex(const QStringList& printers, const QString& name, int index)
{
  const int byName = int(printers.indexOf(name));
  return !name.isEmpty() && byName >= 0 ? byName : index;
}

void LoadSettings(TFormSettings& form)
{
  const QStringList printers = Services().Printers->PrinterNames();
  const int printerDefault = printers.isEmpty() ? -1 : Services().Printers->DefaultPrinterIndex();
  // The notice comes once per stretch without a printer: a printer seen ends the stretch.
  auto notice = [&form, some = !printers.isEmpty()] {
    form.PrinterSeen = some;
    if (some)
      form.NoPrinterNoticeShown = false;
    form.NoPrinterNoticeDue = !some && !form.NoPrinterNoticeShown;
  };
  try {
    const TIniFile ini(IniFileName);
    ReadSettings(ini, form, printerDefault);
  } catch (...) {
    ReadSettings(TIniFile(), form, printerDefault);
    notice();
    throw;
  }
  PrinterIndex = StoredPrinterIndex(printers, PrinterName, PrinterIndex);
  notice();
}

void SaveSettings(const TFormSettings& form)
{
  TIniFile ini(IniFileName);
  WriteSettings(ini, form);
  ini.UpdateFile();
}

void RememberNoPrinterNotice(TFormSettings& form)
{
  form.NoPrinterNoticeDue = false;
  form.NoPrinterNoticeShown = true;
  TIniFile ini(IniFileName);
  ini.WriteBool(QStringLiteral("PRINTER"), QStringLiteral("NoticeShown"), true);
  ini.UpdateFile();
}
