// Writes the seed corpora of the fuzz targets with the program's own writers, so every
// seed is a file the programs really produce. Run by "scripts/fuzz --seeds"; the output
// is committed under fuzz/corpus/<target>/.

#include "FuzzSupport.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "FuncUnit.h"
#include "InPlaceRedo.h"
#include "IniFile.h"
#include "SettingsUnit.h"
#include "VarUnit.h"

#include "GroupRules.h"
#include "PinRules.h"
#include "ScanProject.h"
#include "ScrambledLines.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

// Root of the corpus tree. main sets it from the command line before the first group runs, because
// Seed builds every path from it.
QString Out;

// Writes one seed as <Out>/<target>/<name> and replaces a file of that name. A failed mkpath is
// not tested by itself, it shows when the open fails. A string literal passed as bytes ends at its
// first zero byte, so a seed with zeros needs a QByteArray with an explicit length. Any failure
// ends the whole run with code 1, and the exit handler set by FuzzInit still removes the data
// folder.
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
  // The ini is empty, so nothing in it can override the defaults that the first seed is to show.
  ReadSettings(TIniFile(), form, 0);
  TIniFile ini;
  WriteSettings(ini, form);
  Seed("fuzz_settings", "defaults.ini", ini.ToBytes());

  form.Maximized = true;
  // The name combines umlauts with a semicolon, a comma, backslashes and an equals sign, all of
  // which an ini reader could take for syntax. It has to be set before the second WriteSettings,
  // and it stays set for the rest of the run.
  SelfDefNames[0] = QStringLiteral("Größe; Komma, \\Pfad\\ = x");
  TIniFile mail;
  // These entries are in the ini before WriteSettings is called on it, so the seed shows settings
  // written into a file that already had content.
  mail.WriteBool("EMAIL", "SSL", true);
  mail.WriteString("EXPORT", "DBPath", "C:\\Users\\x\\Desktop");
  WriteSettings(mail, form);
  Seed("fuzz_settings", "maximized-and-foreign.ini", mail.ToBytes());

  // Lower-case section and key names, blanks around the equals sign, a comment line, a $2 value
  // and CRLF line ends: forms a person may type, next to the ones WriteSettings gives.
  Seed("fuzz_settings", "hand-written-crlf.ini",
       "; Kommentar\r\n[terms]\r\nviewmode = 5\r\nDesign=$2\r\n\r\n[CONTLIST]\r\nCol3=5\r\n");
  // The literal is split before the "e" because a hex escape takes every hex digit that follows:
  // "\xDFe" would be read as one number too large for a char. The bytes F6, DF and 80 are "ö", "ß"
  // and "€" in Windows-1252 and no valid UTF-8 in this place.
  Seed("fuzz_settings", "legacy-codepage.ini", "[SELFDEF]\nNames1=Gr\xF6\xDF" "e \x80\n[WINDOW]\nTop=-50\n");
}

// The data folder's files are the seeds: each group starts from an empty folder.
void FreshDataFolder()
{
  // Only plain files go, subfolders stay. Removing them first matters because
  // CreateMissingDataFiles, by its name and use here, fills in just what is not there.
  for (const QString& name : QDir(DataDir).entryList(QDir::Files))
    QFile::remove(DataDir + name);
  // ContactSeeds sets a start password. It is cleared before the files are created, so that it
  // does not carry over into the files of the next group.
  StartPassword.clear();
  CreateMissingDataFiles();
}

void TermSeeds()
{
  FreshDataFolder();
  Seed("fuzz_terms", "empty", FuzzReadFile(TermFileName));
  // The first two appointments overlap: 09:30 plus 60 minutes ends at 10:30, after the second
  // begins at 10:00. The third lasts 1440 minutes, which is 24 hours and so the whole day.
  const struct {
    const char* id;
    const char* date;
    const char* time;
    int period;
    const char* contact;
    const char* text;
    bool remind;
  } terms[] = {
      {"000001", "15.12.2026", "09:30", 60, "Müller, Hans, Köln", "Besprechung\r\nZeile 2 € „x“", true},
      {"000002", "15.12.2026", "10:00", 30, "", "Überschneidung", false},
      {"000003", "01.02.1970", "00:00", 1440, "Firma GmbH, Berlin", "Ganzer Tag", false},
  };
  for (const auto& t : terms) {
    // SaveTerm gets only the ID and takes the fields from the global CurrentTerm. Starting from a
    // fresh record keeps a field of the appointment before from slipping into this one.
    CurrentTerm = TTermData();
    CurrentTerm.Termin_ID = t.id;
    CurrentTerm.Termin_Date = t.date;
    CurrentTerm.Termin_Time = t.time;
    CurrentTerm.Period = t.period;
    CurrentTerm.Contact = QString::fromUtf8(t.contact);
    CurrentTerm.Description = QString::fromUtf8(t.text);
    CurrentTerm.Remind = t.remind;
    CurrentTerm.Remind_Date = t.remind ? QStringLiteral("15.12.2026") : QString();
    CurrentTerm.Remind_Time = t.remind ? QStringLiteral("09:15") : QString();
    SaveTerm(t.id);
  }
  const QByteArray three = FuzzReadFile(TermFileName);
  Seed("fuzz_terms", "three", three);
  // 100 bytes are less than one appointment record, so a reader that divides the size by the
  // record size still counts three.
  Seed("fuzz_terms", "damaged-tail", three + three.left(100));
}

// Builds the contact as a value and leaves the globals alone; a caller has to assign it to
// CurrentContact before it saves. firma and last may be empty, which the callers use to get a
// person without a firm and a firm without a last name.
TContactData SampleContact(const char* id, const char* firma, const char* last)
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Category = QStringLiteral("Kunde");
  c.Priority = QStringLiteral("Hoch");
  c.Firma = QString::fromUtf8(firma);
  c.FirstName = QStringLiteral("Jürgen");
  c.LastName = QString::fromUtf8(last);
  c.Street = QStringLiteral("Hauptstraße 1");
  c.PLZ = QStringLiteral("50667");
  c.Place = QStringLiteral("Köln");
  c.TelNames[0] = QStringLiteral("Telefon");
  c.TelNumbers[0] = QStringLiteral("+49 221 123456");
  c.EMail = QStringLiteral("j.mueller@example.org");
  c.Description = QStringLiteral("Notiz\r\nzweite Zeile");
  c.SelfDef[0] = QStringLiteral("K-4711");
  c.Create = QStringLiteral("01.03.2026");
  return c;
}

void ContactSeeds()
{
  FreshDataFolder();
  Seed("fuzz_contacts", "empty-no-password", FuzzReadFile(ContactFileName));
  for (const auto& c : {SampleContact("000001", "", "Müller"), SampleContact("000002", "Firma & Söhne", "")}) {
    CurrentContact = c;
    SaveContact(c.IDNr);
  }
  Seed("fuzz_contacts", "two-no-password", FuzzReadFile(ContactFileName));
  // The password is set after both contacts are saved and the seed without one is taken. Between
  // the two seeds lie only this call and the header write, so they show the same contacts with and
  // without a password.
  SetStartPassword(QStringLiteral("geheim"));
  WritePasswordHeader();
  Seed("fuzz_contacts", "two-with-password", FuzzReadFile(ContactFileName));
}

void PhotoSeeds()
{
  FreshDataFolder();
  QImage picture(125, 125, QImage::Format_RGB888);
  picture.fill(Qt::white);
  for (const char* id : {"000001", "000002"}) {
    CurrentContact = SampleContact(id, "", "Müller");
    // Only the link is set anew for each photo; the picture goes to SavePhoto as an argument.
    CurrentPhoto.Link = QStringLiteral("C:\\Bilder\\%1.jpg").arg(id);
    SavePhoto(id, picture);
  }
  const QByteArray two = FuzzReadFile(PhotoFileName);
  Seed("fuzz_photos", "two", two);
  // The first 300 bytes of the file are put before the whole file, so the intact data begins at
  // offset 300 instead of 0 and a reader has to get past the fragment to reach it.
  Seed("fuzz_photos", "damaged-between", two.left(300) + two);
}

void MeetSeeds()
{
  FreshDataFolder();
  const QString id = QStringLiteral("004711");
  // Both entries are saved under the same ID and the file is read once after the loop, so one seed
  // holds two entries.
  for (const char* time : {"09:00", "14:30"}) {
    CurrentMeet = TMeetData();
    CurrentMeet.Date = QStringLiteral("15.12.2026");
    CurrentMeet.Time = time;
    CurrentMeet.Typ = QStringLiteral("Telefonat");
    CurrentMeet.Way = QStringLiteral("Eingang");
    CurrentMeet.User = QStringLiteral("Jürgen");
    CurrentMeet.Note = QStringLiteral("Rückruf erbeten");
    SaveMeet(id);
  }
  Seed("fuzz_meets", "two", FuzzReadFile(MeetFileName));
}

void TaskSeeds()
{
  FreshDataFolder();
  Seed("fuzz_tasks", "empty", FuzzReadFile(TaskFileName));
  // One open task with an empty close date and one finished task with a close date. The second has
  // the priority "Dringend", the text the task target filters its list by.
  const struct {
    const char* id;
    const char* priority;
    const char* complete;
    const char* close;
  } tasks[] = {{"000001", "Normal", "0 %", ""}, {"000002", "Dringend", "100 %", "14.12.2026"}};
  for (const auto& t : tasks) {
    CurrentTask = TTaskData();
    CurrentTask.TaskID = t.id;
    CurrentTask.Description = QStringLiteral("Angebot für Müller schreiben");
    CurrentTask.Priority = t.priority;
    CurrentTask.Complete = t.complete;
    CurrentTask.TaskDate = QStringLiteral("10.12.2026");
    CurrentTask.CloseDate = t.close;
    SaveTask(t.id);
  }
  Seed("fuzz_tasks", "two", FuzzReadFile(TaskFileName));
}

void OwnDataSeeds()
{
  FreshDataFolder();
  // OwnData is a global, so it is reset first: fields not set below then hold their defaults and
  // not what an earlier step left there.
  OwnData = TOwnData();
  OwnData.Firma = QStringLiteral("Beispiel GmbH");
  OwnData.Name = QStringLiteral("Jürgen Müller");
  OwnData.Street = QStringLiteral("Hauptstraße 1");
  OwnData.Place = QStringLiteral("50667 Köln");
  OwnData.Mail = QStringLiteral("info@example.org");
  OwnData.FaxLogo = QStringLiteral("C:\\Logo.bmp");
  OwnData.Host = QStringLiteral("smtp.example.org");
  OwnData.User = QStringLiteral("info");
  SaveOwnData();
  Seed("fuzz_owndata", "one", FuzzReadFile(OwnDataFileName));
}

void Win1252Seeds()
{
  QByteArray all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  Seed("fuzz_win1252", "all-bytes", all);
  const QString text = QStringLiteral("Größe € „Zitat“ — \U0001F600");
  // The target takes its input a second time as UTF-16, so this seed is the memory image of a
  // QString: two bytes per code unit in the machine's byte order. The last character lies outside
  // the 16-bit range and takes a surrogate pair, four bytes, which leads the fuzzer to the pair
  // handling.
  Seed("fuzz_win1252", "utf16-text", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

void RtfSeeds()
{
  const struct {
    const char* name;
    const char* rtf;
  } seeds[] = {
      {"letter", "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                 "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                 "{\\*\\generator Writer;}\\viewkind4\\uc1\\pard\\f0\\fs20 Sehr geehrte Damen und Herren,\\par "
                 "{\\b fett} {\\i kursiv\\i0  gerade} {\\ul unter\\ulnone } {\\cf1 rot}\\line Gr\\'fc\\'dfe \\'80\\tab Ende\\par}"},
      {"unicode", "{\\rtf1\\uc1 \\u8364?uro {\\uc2 \\u252\\'fc\\'fcber} \\u-4064? \\ldblquote x\\rdblquote}"},
      {"destinations", "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header K}{\\pict\\pngblip 8950}"
                       "{\\*\\unknown {x}}\\bin3 abcText}"},
      {"nested", "{\\rtf1 {{{{{{{{{{{{{{{{{{{{\\b tief}}}}}}}}}}}}}}}}}}}} flach}"},
      {"broken", "{\\rtf1 a}}}b{{c\\fs99999999999 \\'zz\\u99999999999 \\"},
      {"plain", "Nur Text\r\nGr\xfc\xdf" "e \x80"},
      {"utf8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
  };
  for (const auto& s : seeds)
    Seed("fuzz_rtf", s.name, s.rtf);
}

void DateSeeds()
{
  // Short and long forms, a leap day, a negative number, the largest signed 32-bit value and a
  // date between blanks.
  const char* texts[] = {"1.2.1970", "01.02.70", "5.3.", "31.12.2026 23:59", "29.02.2024 0:0",
                         "9:5", "09:05:30", "23:59:59", "-12", "2147483647", " 12.10.2026 "};
  int n = 0;
  // The files are named by position, "1" to "11", so a text inserted in the middle renames every
  // seed behind it; new ones belong at the end. The temporary QByteArray lives until the call
  // returns, so the pointer into it stays valid inside Seed.
  for (const char* t : texts)
    Seed("fuzz_dates", QByteArray::number(++n).constData(), t);
}

void GroupAndPinSeeds()
{
  QBuffer groups;
  groups.open(QIODevice::WriteOnly);
  TGroupList tree = DefaultGroups();
  tree[1].Members = {"000001#Anna Berg#24103 Kiel#anna@example.org", "000002#Muster & Co#12345 Ort#"};
  // The group's name and its member contain "#" themselves, the character that separates the
  // fields, so the written line has more separators than fields.
  tree.append({QString::fromUtf8("0#A#B Größe €"), {"000003#Bo #1 X#"}});
  WriteGroups(groups, tree);
  // Two tabs and the first 8 bytes of the file follow the complete file, so the seed ends in a
  // piece of a line.
  Seed("fuzz_groups", "three-levels", groups.data() + QByteArray("\t\t") + groups.data().left(8));
  Seed("fuzz_groups", "defaults", groups.data());
  Seed("fuzz_groups", "utf8-bom", QByteArray("\xEF\xBB\xBF") + ScrambleText("1#Familie").toUtf8() + "\r\n");
  QBuffer pins;
  pins.open(QIODevice::WriteOnly);
  QStringList notes;
  for (int i = 0; i < 26; ++i)
    notes << QStringLiteral("%1#%2#%3#Notiz %4 #x").arg(i % 5).arg(i * 7 - 3).arg(i * 11).arg(i);
  // An empty note, one whose numbers are no numbers, and one with characters outside ASCII.
  notes << QString() << QStringLiteral("x#y#z") << QString::fromUtf8("2#10#10#Größe € •");
  WritePinLines(pins, notes);
  Seed("fuzz_pinboard", "notes", pins.data());
  // Byte-order mark, then "1#" in UTF-16LE; the length is given because of the zeros.
  Seed("fuzz_pinboard", "utf16le-bom", QByteArray("\xFF\xFE" "1\x00" "#\x00", 6));
}

// Projects as the multi-page scan dialog writes them, with small pages (in colour and in
// grey, as the dialog keeps grey scans) so the fuzzer mutates the records, not the pictures.
void ScanProjectSeeds()
{
  // Each page gets its own size and colour, so no two pictures are alike: page 1 is 7 by 10
  // pixels, page 10 is 16 by 19 with red 300 % 256 = 44 and green 200 - 110 = 90. Green stays
  // valid only up to i = 18; beyond that it would be negative.
  auto png = [](int i, QImage::Format format) {
    QImage page(6 + i, 9 + i, format);
    page.fill(QColor(30 * i % 256, 200 - 11 * i, 90));
    page.setPixel(i % page.width(), 0, 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG", 80);
    return bytes;
  };
  QList<QByteArray> pages;
  // Odd pages are in colour and even ones in grey, so a project of two or more pages mixes both.
  for (int i = 1; i <= MaxScanPages; ++i)
    pages << png(i, i % 2 ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
  Seed("fuzz_scanproject", "one-page", ScanProjectBytes(pages.mid(0, 1)));
  Seed("fuzz_scanproject", "three-pages", ScanProjectBytes(pages.mid(0, 3)));
  Seed("fuzz_scanproject", "ten-pages", ScanProjectBytes(pages));
  // More records than the count says, and a cut last record.
  QByteArray more = ScanProjectBytes(pages.mid(0, 2));
  more[5] = '1';
  Seed("fuzz_scanproject", "count-below-records", more);
  const QByteArray two = ScanProjectBytes(pages.mid(0, 2));
  Seed("fuzz_scanproject", "cut-second-page", two.left(two.size() - 10));
}

// A contact delete's journal as the program writes it: the disk refuses the first rename,
// so the journal stays; then journals of the first version and the ways a bad one looks.
void JournalSeeds()
{
  FreshDataFolder();
  for (const QString& id : {QStringLiteral("000001"), QStringLiteral("000002")}) {
    CurrentContact = TContactData();
    CurrentContact.IDNr = id;
    SaveContact(id);
    SavePhoto(id, QImage(4, 4, QImage::Format_RGB32));
    CurrentMeet = TMeetData();
    CurrentMeet.Date = QStringLiteral("15.12.2026");
    CurrentMeet.Time = QStringLiteral("09:00");
    SaveMeet(id);
  }
  // The hook returns the error number a file call is to fail with, and 0 lets the call through. It
  // is set only after the contacts, photos and entries are saved, so that their own file steps are
  // not refused.
  SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "rename" ? EIO : 0; });
  try {
    DeleteContactWithData(QStringLiteral("000001"));
  } catch (const Exception&) {
  }
  // The hook holds for the whole process; left in place, it would refuse the renames of every
  // later step as well.
  SetFileFaultHook({});
  // FuzzReadFile returns empty bytes for a file it cannot open, so an empty seed here means that
  // the delete left no journal.
  Seed("fuzz_journal", "contact-delete", FuzzReadFile(DataDir + QStringLiteral("Marlevio.jnl")));
  Seed("fuzz_journal", "first-version",
       "Marlevio-Journal 1\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nR $ORT/Daten/./Marlevio.pcs.~mlvdddddddd.tmp\n"
       "D 000007.met\nEnde\n");
  Seed("fuzz_journal", "linked-other-name",
       "Marlevio-Journal 2\nArt Kontakt\nL Marlevio.con $ORT/Verknuepft/Kontakte.dat.~mlvcccccccc.tmp\n"
       "R Marlevio.tas.~mlvaaaaaaaa.tmp\nD 000007.met\nEnde\n");
  Seed("fuzz_journal", "link-as-temporary",
       "Marlevio-Journal 2\nArt Wiederherstellung\nR Marlevio.ter.~mlvbbbbbbbb.tmp\nEnde\n");
  // Each line names a path outside the data folder: one climbs out with "..", the others name the
  // folder beside it in full.
  Seed("fuzz_journal", "ways-out",
       "Marlevio-Journal 2\nArt Sicherung\nD ../Draussen/000007.met\nR $ORT/Draussen/Marlevio.tas.~mlvaaaaaaaa.tmp\n"
       "L Marlevio.tas $ORT/Draussen/Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n");
  // The text stops inside a file name and has no closing "Ende" line, like a journal whose writing
  // was interrupted.
  Seed("fuzz_journal", "cut", "Marlevio-Journal 2\nArt Kontakt\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nD 0000");
}

// A journal of the third version as a backup writes it, in a folder laid out as the
// journal target's: a rename in the folder, one beside a linked file's target of another
// name, a removal. The disk refuses the first rename, so the journal stays.
void JournalThirdVersionSeed()
{
  // The folder lies inside the private data folder, so it is removed with that one even if a
  // failing Seed ends the run early.
  const QString root = FuzzDataFolder() + QStringLiteral("journal-seed/");
  QDir(root).removeRecursively();
  const QString data = root + QStringLiteral("Daten/");
  const QString linked = root + QStringLiteral("Verknuepft/");
  QDir().mkpath(data);
  QDir().mkpath(linked);
  FuzzWriteFile(data + QStringLiteral("Marlevio.tas"), "alte Aufgaben");
  FuzzWriteFile(data + QStringLiteral("Marlevio.tas.~mlvaaaaaaaa.tmp"), "neue Aufgaben");
  FuzzWriteFile(data + QStringLiteral("000007.met"), "Protokoll");
  FuzzWriteFile(linked + QStringLiteral("Kontakte.dat"), "alte Kontakte");
  FuzzWriteFile(linked + QStringLiteral("Kontakte.dat.~mlvcccccccc.tmp"), "neue Kontakte");
  // Marlevio.con is a link to a file of another name in another folder. Its temporary file
  // therefore lies beside Kontakte.dat, not in the data folder.
  QFile::link(linked + QStringLiteral("Kontakte.dat"), data + QStringLiteral("Marlevio.con"));
  SetFileFaultHook([](const char* call, const QByteArray&) { return QByteArray(call) == "rename" ? EIO : 0; });
  try {
    // The object lives inside the try block, so its destructor runs while the hook still refuses
    // renames, before the catch is entered.
    TFolderChanges changes(data, TFolderChange::Backup);
    changes.Replace(QFile::encodeName(data + QStringLiteral("Marlevio.tas.~mlvaaaaaaaa.tmp")));
    changes.Replace(QFile::encodeName(linked + QStringLiteral("Kontakte.dat.~mlvcccccccc.tmp")));
    changes.Remove(QStringLiteral("000007.met"));
    changes.Commit();
  } catch (const Exception&) {
  }
  SetFileFaultHook({});
  QByteArray journal = FuzzReadFile(data + QStringLiteral("Marlevio.jnl"));
  // The absolute path contains the process number and would differ in each run. root ends in a
  // slash and so does the replacement: <root>Verknuepft/Kontakte.dat... becomes
  // $ORT/Verknuepft/Kontakte.dat...
  journal.replace(QFile::encodeName(root), "$ORT/");
  Seed("fuzz_journal", "third-version-backup", journal);
  QDir(root).removeRecursively();
}

// Gives size bytes of c with a digit at every seventh place: index 0 holds '0', 7 holds '7', 14
// holds '4', 21 holds '1'. The digits make a shifted copy differ from the right one. The content
// depends only on the arguments, and the redo seeds rely on that to match the target's files, so a
// change here makes them useless.
QByteArray RedoSeedPattern(char c, int size)
{
  QByteArray bytes(size, c);
  for (int i = 0; i < size; i += 7)
    bytes[i] = char('0' + i % 10);
  return bytes;
}

// Thrown to leave WriteInPlace halfway. It is related neither to Exception nor to std::exception,
// so handlers for those types do not stop it on its way to CutRedoRecord.
struct TRedoSeedCut {};

// The redo record an in-place write of size bytes at pos of file leaves when the power
// goes right after it: its file line becomes the target's "$DATEI:<name>$" and its
// checksum the "+" that has the target append it, so the record fits the target's files.
QByteArray CutRedoRecord(const QString& folder, const QString& name, qint64 pos, const QByteArray& bytes)
{
  const QString file = folder + name;
  // A save through a link writes its record where the file lives, naming it there; the
  // seed puts it into the folder with the link's name.
  const TRedoPlace place = RedoRecordPlace(file);
  // A record left by an earlier call must go first, or it could be read below in place of the new
  // one.
  QFile::remove(QFile::decodeName(place.Path));
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
  // The observer throws at the step that reports the redo record as written, so the call ends
  // there and the record stays on disk. It is taken out again below, since any later in-place
  // write would otherwise be cut off too.
  SetRecordStepObserver([](const char* step) {
    if (QByteArray(step) == "in-place-redo-written")
      throw TRedoSeedCut();
  });
  try {
    WriteInPlace(fd, file, pos, bytes.constData(), bytes.size());
  } catch (const TRedoSeedCut&) {
  }
  SetRecordStepObserver({});
  ::close(fd);
  QByteArray redo = FuzzReadFile(QFile::decodeName(place.Path));
  QFile::remove(QFile::decodeName(place.Path));
  // The last 32 bytes are the SHA-256 digest of the record. It would no longer fit after the
  // replacements below.
  redo.chop(32);
  // The head line "Marlevio-Redo 3" and its line end take 16 bytes, so the name starts at offset
  // 16. For a linked file the record says "Datei", where the seed needs the link's name
  // "Marlevio.con".
  redo.replace(16, QFile::encodeName(place.Name).size(), QFile::encodeName(name));
  // Start of the third line, the one with the file's path. It is searched only after the name was
  // replaced, since a name of another length moves it: "Datei" to "Marlevio.con" shifts it by 7.
  const qsizetype line = redo.indexOf('\n', redo.indexOf('\n') + 1) + 1;
  redo.replace(line, redo.indexOf('\n', line) - line, "$DATEI:" + QFile::encodeName(name) + '$');
  return '+' + redo;
}

// The same record as the second version wrote it, left by an earlier version of the
// program: one digest of the old bytes per sector piece instead of the old bytes, which
// the record of today holds behind its new ones.
QByteArray SecondVersionRedo(const QByteArray& seed)
{
  QList<QByteArray> lines; // after the "+": the head, the name, the file, the offset, the length
  qsizetype at = 1;
  for (int i = 0; i < 5; ++i) {
    const qsizetype end = seed.indexOf('\n', at);
    lines << seed.mid(at, end - at);
    at = end + 1;
  }
  const qint64 offset = lines[3].toLongLong();
  const qint64 size = lines[4].toLongLong();
  // After the five lines, at points to the first new byte. The new bytes take size bytes, and what
  // follows them is the old content.
  const QByteArray old = seed.mid(at + qsizetype(size));
  // Keeps the "+", the lines and the new bytes, and exchanges the 16 bytes of the head line for
  // the older one of the same length, so no offset moves.
  QByteArray text = seed.left(at + qsizetype(size)).replace(1, 16, "Marlevio-Redo 2\n");
  // Pieces end at multiples of 512 in the file, not in the write. For offset 504 and size 504 they
  // are 504 to 512 and 512 to 1008, so two digests are added, over 8 and 496 old bytes.
  for (qint64 start = offset; start < offset + size; start = (start / 512 + 1) * 512) {
    const qint64 stop = std::min(offset + size, (start / 512 + 1) * 512);
    text += QCryptographicHash::hash(old.mid(qsizetype(start - offset), qsizetype(stop - start)),
                                     QCryptographicHash::Sha256);
  }
  return text;
}

// Redo records as an in-place save writes them, into a folder laid out as the redo
// target's (the same bytes in its files), and the ways a bad one looks.
void RedoSeeds()
{
  const QString root = FuzzDataFolder() + QStringLiteral("redo-seed/");
  QDir(root).removeRecursively();
  const QString data = root + QStringLiteral("Daten/");
  const QString outside = root + QStringLiteral("Draussen/");
  QDir().mkpath(data);
  QDir().mkpath(outside);
  // The sizes are two records each, 2 * 504 and 2 * 221. The writes below at 504 and 221 thus
  // replace the second record, and the one at 1008 starts exactly at the end of the file.
  FuzzWriteFile(data + QStringLiteral("Marlevio.ter"), RedoSeedPattern('t', 1008));
  FuzzWriteFile(data + QStringLiteral("000007.met"), RedoSeedPattern('m', 442));
  FuzzWriteFile(outside + QStringLiteral("Datei"), RedoSeedPattern('d', 600));
  QFile::link(outside + QStringLiteral("Datei"), data + QStringLiteral("Marlevio.con"));
  Seed("fuzz_redo", "save-across-a-sector",
       CutRedoRecord(data, QStringLiteral("Marlevio.ter"), 504, RedoSeedPattern('N', 504)));
  Seed("fuzz_redo", "append", CutRedoRecord(data, QStringLiteral("Marlevio.ter"), 1008, RedoSeedPattern('A', 504)));
  Seed("fuzz_redo", "log-entry", CutRedoRecord(data, QStringLiteral("000007.met"), 221, RedoSeedPattern('L', 221)));
  Seed("fuzz_redo", "through-a-link",
       CutRedoRecord(data, QStringLiteral("Marlevio.con"), 21, RedoSeedPattern('K', 300)));
  // A save across a sector whose write stopped 100 bytes in and was not put back: the file
  // holds the new bytes up to there and the old ones behind them.
  const QByteArray terms = FuzzReadFile(data + QStringLiteral("Marlevio.ter"));
  // Both halves are 504 bytes: the new ones are 100 from the file and 404 of pattern, the old ones
  // 100 of pattern and 404 from the file. The file therefore agrees with the new bytes up to 604
  // and with the old ones from there to 1008.
  Seed("fuzz_redo", "stopped-inside-the-old-bytes",
       "+Marlevio-Redo 3\nMarlevio.ter\n$DATEI:Marlevio.ter$\n504\n504\n" + terms.mid(504, 100) +
           RedoSeedPattern('N', 404) + RedoSeedPattern('O', 100) + terms.mid(604, 404));
  Seed("fuzz_redo", "second-version-save-across-a-sector",
       SecondVersionRedo(CutRedoRecord(data, QStringLiteral("Marlevio.ter"), 504, RedoSeedPattern('N', 504))));
  Seed("fuzz_redo", "second-version-append",
       SecondVersionRedo(CutRedoRecord(data, QStringLiteral("Marlevio.ter"), 1008, RedoSeedPattern('A', 504))));
  const QByteArray save = CutRedoRecord(data, QStringLiteral("Marlevio.ter"), 0, RedoSeedPattern('S', 504));
  // replace changes every occurrence, so the name line and the $DATEI line both get the new name.
  // It works in place, hence the copy that keeps save for the next seeds.
  Seed("fuzz_redo", "names-a-fifo", QByteArray(save).replace("Marlevio.ter", "Marlevio.adm"));
  Seed("fuzz_redo", "names-a-folder", QByteArray(save).replace("Marlevio.ter", "000008.met"));
  Seed("fuzz_redo", "names-a-dangling-link", QByteArray(save).replace("Marlevio.ter", "Marlevio.pns"));
  Seed("fuzz_redo", "names-no-data-file", QByteArray(save).replace("Marlevio.ter", "Notiz.txt"));
  Seed("fuzz_redo", "names-a-way-out", QByteArray(save).replace("Marlevio.ter", "../Draussen/Datei"));
  // Only the $DATEI line changes, so the record's name and its file line contradict each other.
  Seed("fuzz_redo", "other-file", QByteArray(save).replace("$DATEI:Marlevio.ter$", "$DATEI:Marlevio.tas$"));
  Seed("fuzz_redo", "first-version", "+Marlevio-Redo 1\nMarlevio.tas\n8\n5\nneu!!");
  Seed("fuzz_redo", "past-the-end", "+Marlevio-Redo 1\nMarlevio.ter\n1048576\n4\nneu!");
  // The length is the largest signed 64-bit number: adding any offset above 0 to it would
  // overflow.
  Seed("fuzz_redo", "length-at-the-limit", "+Marlevio-Redo 1\nMarlevio.ter\n0\n9223372036854775807\nneu!");
  // Without the "+" the target adds no checksum, so the real digest over the record is appended
  // here. The record is complete before one seed cuts it in half and the other sets its first byte
  // to zero.
  QByteArray whole = save.mid(1);
  whole += QCryptographicHash::hash(whole, QCryptographicHash::Sha256);
  Seed("fuzz_redo", "cut", whole.left(whole.size() / 2));
  Seed("fuzz_redo", "cleared", QByteArray(1, '\0') + whole.mid(1));
  QDir(root).removeRecursively();
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Has to come before every group: it creates the private data folder that they write to and read
  // back from, and takes its lock.
  FuzzInit(&argc, &argv);
  Out = QString::fromLocal8Bit(argv[1]);
  // The groups that save records begin with FreshDataFolder and so do not depend on their order.
  // The last two work in subfolders of their own and remove them at the end.
  SettingsSeeds();
  TermSeeds();
  ContactSeeds();
  PhotoSeeds();
  MeetSeeds();
  TaskSeeds();
  OwnDataSeeds();
  Win1252Seeds();
  DateSeeds();
  RtfSeeds();
  GroupAndPinSeeds();
  ScanProjectSeeds();
  JournalSeeds();
  JournalThirdVersionSeed();
  RedoSeeds();
  return 0;
}
