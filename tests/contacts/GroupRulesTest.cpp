// The groups and pin-board files and the rules of the group and note commands, without
// widgets: the line codec, the tree model, member lines, duplicates, drops and moves.
#include "DataFolderLock.h"
#include "Errors.h"
#include "FolderJournal.h"
#include "FuncUnit.h"
#include "GroupRules.h"
#include "PinRules.h"
#include "RecordChildProcess.h"
#include "ScrambledLines.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "Win1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cerrno>
#include <cstddef>

#include <gtest/gtest.h>

namespace {

QString Data() { return TestHome() + "/Documents/Marlevio/Daten/"; }

// Leaves the folder empty: unlike in the window tests no data files are created, so the tests can
// see what loading does when a file is missing.
void FreshDataFolder()
{
  QDir(Data()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(Data()));
  SetDataFolder(Data());
}

// A stored line as the format has it: the plain line scrambled, then Windows-1252.
QByteArray StoredLine(const QString& plain)
{
  return ToWin1252(ScrambleText(plain)) + "\r\n";
}

// The mark itself stays unscrambled at the front, since the reader needs it to choose the encoding
// before it can unscramble anything.
QByteArray Utf8Bom(const QString& plain)
{
  return QByteArray("\xEF\xBB\xBF") + ScrambleText(plain).toUtf8() + "\r\n";
}

TContactData GroupContact(const QString& id, const QString& firma, const QString& first, const QString& last)
{
  TContactData c;
  c.IDNr = id;
  c.Firma = firma;
  c.FirstName = first;
  c.LastName = last;
  c.PLZ = "12345";
  c.Place = "Ort";
  c.EMail = "a@example.org";
  return c;
}

} // namespace

TEST(GroupsFile, ReadsWhatTheFormatHoldsAndWritesItBackTheSame)
{
  struct {
    const char* name;
    // Optional, because a missing file and an empty one mean different things: the first gives the
    // default groups, the second no groups at all.
    std::optional<QByteArray> file; // nullopt: no file
    TGroupList groups;
  } rows[] = {
      {"missing file gives the defaults", std::nullopt, DefaultGroups()},
      {"empty file gives no groups", QByteArray(), {}},
      {"one group, one member", StoredLine("3#Freunde") + StoredLine("\t000001#Anna Berg#24103 Kiel#a@b.de"),
       {{"3#Freunde", {"000001#Anna Berg#24103 Kiel#a@b.de"}}}},
      {"a name holding #", StoredLine("0#A#B"), {{"0#A#B", {}}}},
      {"umlauts and the euro sign", StoredLine(QString::fromUtf8("2#Größe €")),
       {{QString::fromUtf8("2#Größe €"), {}}}},
      {"a line two levels deeper joins the last group",
       StoredLine("1#Familie") + StoredLine("\t\t000002#Bo#1 X#") + StoredLine("6#Hobby"),
       {{"1#Familie", {"000002#Bo#1 X#"}}, {"6#Hobby", {}}}},
      {"a first line with a TAB is a group", StoredLine("\t7#Verein"), {{"7#Verein", {}}}},
      {"a UTF-8 byte-order mark selects UTF-8", Utf8Bom(QString::fromUtf8("4#Bücher")),
       {{QString::fromUtf8("4#Bücher"), {}}}},
      {"LF only and no last line break", ToWin1252(ScrambleText("1#A")) + "\n" + ToWin1252(ScrambleText("2#B")),
       {{"1#A", {}}, {"2#B", {}}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    FreshDataFolder();
    if (r.file) {
      QFile f(GroupsFileName);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*r.file);
    }
    // Starts as true, so the false expected for a missing file must have been set by the load.
    bool existed = true;
    const TGroupList read = LoadGroupsFile(GroupsFileName, &existed);
    EXPECT_EQ(existed, r.file.has_value());
    EXPECT_EQ(read, r.groups);
    if (!r.file) {
      EXPECT_FALSE(QFile::exists(GroupsFileName)); // the defaults are not written back
      continue;
    }
    SaveGroupsFile(GroupsFileName, read);
    // The first save brings unusual input into the standard form: a member behind two TABs gets
    // one, a first line with a TAB loses it, and UTF-8 or bare LF turns into Windows-1252 with CR
    // LF. From then on loading and saving must not change a byte.
    const QByteArray once = FileBytes(GroupsFileName);
    SaveGroupsFile(GroupsFileName, LoadGroupsFile(GroupsFileName));
    EXPECT_EQ(FileBytes(GroupsFileName), once);
    EXPECT_EQ(LoadGroupsFile(GroupsFileName), r.groups);
    // Every stored line is the plain line (member lines after one TAB) scrambled, in
    // Windows-1252, ended by CR LF.
    QByteArray expected;
    for (const QString& line : GroupsToLines(r.groups))
      expected += StoredLine(line);
    EXPECT_EQ(once, expected);
  }
}

TEST(GroupsFile, ByteOrderMarksOfUtf16AreHonoured)
{
  const QString line = QString::fromUtf8("5#Straße");
  const QString scrambled = ScrambleText(line) + "\r\n";
  QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
  // Writes the same text in both byte orders, low byte first for one and high byte first for the
  // other. The CR of the line end, for example, becomes 0D 00 and 00 0D.
  for (QChar c : scrambled) {
    le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  EXPECT_EQ(DecodeScrambledLines(le), QStringList{line});
  EXPECT_EQ(DecodeScrambledLines(be), QStringList{line});
}

TEST(GroupsFile, DevicesThatFailAreReportedAndALineBreakInsideALineCannotSplitIt)
{
  // Never opened, so reading has to fail with an exception instead of passing for an empty file.
  QBuffer closed;
  EXPECT_THROW(ReadGroups(closed), EReadError);
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  EXPECT_THROW(WriteGroups(readOnly, DefaultGroups()), EWriteError);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // CR and LF each become one blank, hence two blanks between A and B but one between x and y.
  // Written as they are, they would start a new line and so a false group or member.
  WriteGroups(out, {{"1#A\r\nB", {"x\ny"}}});
  EXPECT_EQ(DecodeScrambledLines(out.data()), QStringList({"1#A  B", "\tx y"}));
}

// A group text is split at its first #, so "0#A#B" is picture 0 with the name "A#B". Pictures up
// to 20 are accepted; 21, -1, a word or nothing give picture 0. A text without # is all name.
TEST(GroupRules, PicturesNamesAndCounts)
{
  struct {
    const char* text;
    int picture;
    const char* name;
  } rows[] = {
      {"10#Beruf", 10, "Beruf"}, {"0#A#B", 0, "A#B"},   {"20#X", 20, "X"},  {"21#X", 0, "X"},
      {"-1#X", 0, "X"},          {"abc#X", 0, "X"},     {"#X", 0, "X"},     {"Ohne", 0, "Ohne"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(GroupPicture(r.text), r.picture);
    EXPECT_EQ(GroupName(r.text), r.name);
  }
  EXPECT_EQ(GroupMemberCountText(0), "0 Kontakte");
  EXPECT_EQ(GroupMemberCountText(1), "1 Kontakt");
  EXPECT_EQ(GroupMemberCountText(2), "2 Kontakte");
  // A name must not be empty or hold TAB, CR or LF, since these structure the file. A # is allowed
  // because the split happens at the first one, and outer blanks are allowed as well.
  EXPECT_FALSE(IsValidGroupName(""));
  EXPECT_FALSE(IsValidGroupName("A\tB"));
  EXPECT_FALSE(IsValidGroupName("A\nB"));
  EXPECT_FALSE(IsValidGroupName("A\rB"));
  EXPECT_TRUE(IsValidGroupName(" A#B "));
}

// A member line holds id, name, postal code with place, and mail address, parted by #. The name is
// the trimmed firm or, without one, first and last name with a blank between, which is why a lone
// "Anna" keeps its blank.
TEST(GroupRules, MemberLinesKeepTheirFourFields)
{
  struct {
    const char* name;
    TContactData contact;
    const char* line;
  } rows[] = {
      {"firm trimmed", GroupContact("000001", "  Muster & Co ", "Anna", "Berg"), "000001#Muster & Co#12345 Ort#a@example.org"},
      {"first name only keeps the blank", GroupContact("000002", "", "Anna", ""), "000002#Anna #12345 Ort#a@example.org"},
      {"# in the firm becomes a blank", GroupContact("000003", "A#B", "", ""), "000003#A B#12345 Ort#a@example.org"},
      {"TAB and line breaks become blanks", GroupContact("000004", "", "An\tna", "Be\r\nrg"),
       "000004#An na Be  rg#12345 Ort#a@example.org"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(MemberLine(r.contact), QString::fromUtf8(r.line));
  }
  // A # inside the place must not move the fields behind it: it becomes a blank, and the mail
  // address is still found in the fourth field.
  TContactData hashPlace = GroupContact("000005", "F", "", "");
  hashPlace.Place = "O#rt";
  const TMemberFields f = MemberFields(MemberLine(hashPlace));
  EXPECT_EQ(f.Place, "12345 O rt");
  EXPECT_EQ(f.EMail, "a@example.org");
}

// There are two comparisons. GroupNameTaken ignores the picture, so "0#familie" clashes with
// "1#Familie". GroupTextTaken wants picture and name to match, so a group can keep its name and
// get another picture.
TEST(GroupRules, DuplicatesIgnoreCaseAndAChangeComparesPictureAndName)
{
  const TGroupList groups = DefaultGroups();
  EXPECT_TRUE(GroupNameTaken(groups, "0#familie"));
  EXPECT_TRUE(GroupNameTaken(groups, "5#BERUF"));
  EXPECT_FALSE(GroupNameTaken(groups, QString::fromUtf8("1#Familie2")));
  // Only a-z fold: an umlaut in another case is another name.
  const TGroupList umlaut{{QString::fromUtf8("1#Ärzte"), {}}};
  EXPECT_FALSE(GroupNameTaken(umlaut, QString::fromUtf8("1#ärzte")));
  EXPECT_TRUE(GroupTextTaken(groups, "10#beruf"));   // confirmed unchanged: refused
  EXPECT_FALSE(GroupTextTaken(groups, "11#Beruf"));  // only the picture changed: free
  EXPECT_TRUE(GroupTextTaken(groups, "1#FAMILIE"));  // another group's picture and name
  EXPECT_EQ(GroupExistsText("Beruf"), "Die Gruppe \"Beruf\" ist bereits vorhanden!");
}

TEST(GroupRules, DropsAndMoves)
{
  TGroupList groups{{"1#A", {"1#x", "2#y", "3#z"}}, {"2#B", {"2#y"}}};
  // This drop changes the list that the rows below start from: the second group now holds 2#y and
  // 1#x.
  EXPECT_TRUE(AddGroupMember(groups, 1, "1#x"));
  EXPECT_FALSE(AddGroupMember(groups, 1, "1#x")); // a second drop of the same line
  EXPECT_EQ(groups[1].Members, QStringList({"2#y", "1#x"}));

  struct {
    const char* name;
    // A position is a group index and a member index; a member index of -1 means the group's own
    // row.
    TGroupPos from, target;
    TMoveResult result;
    QStringList a, b;
  } rows[] = {
      {"reorder inside a group: before the target", {0, 2}, {0, 0}, TMoveResult::Moved, {"3#z", "1#x", "2#y"}, {"2#y", "1#x"}},
      {"down inside a group", {0, 0}, {0, 2}, TMoveResult::Moved, {"2#y", "1#x", "3#z"}, {"2#y", "1#x"}},
      {"onto its own group row is refused", {0, 1}, {0, -1}, TMoveResult::AlreadyThere, {"1#x", "2#y", "3#z"}, {"2#y", "1#x"}},
      {"onto a group that has it is refused", {0, 1}, {1, 0}, TMoveResult::AlreadyThere, {"1#x", "2#y", "3#z"}, {"2#y", "1#x"}},
      {"onto another group's row moves to its end", {0, 2}, {1, -1}, TMoveResult::Moved, {"1#x", "2#y"}, {"2#y", "1#x", "3#z"}},
      {"a group row is not moved", {0, -1}, {1, -1}, TMoveResult::Nothing, {"1#x", "2#y", "3#z"}, {"2#y", "1#x"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row works on its own copy, so a move made in one row cannot affect the next.
    TGroupList g = groups;
    // A move within a group inserts before the target member, also on the way down. From {1#x,
    // 2#y, 3#z}, dragging 1#x onto 3#z gives {2#y, 1#x, 3#z}. A drop on another group's row
    // appends instead.
    EXPECT_EQ(MoveGroupMember(g, r.from, r.target), r.result);
    EXPECT_EQ(g[0].Members, r.a);
    EXPECT_EQ(g[1].Members, r.b);
  }
}

TEST(GroupRules, MailRecipientsOnlyFromMembersWithAnAddress)
{
  const TGroupNode group{"1#A", {"000001#Anna#1 Kiel#anna@example.org", "000002#Bo#2 Ulm#", "000003#Cy#3 Hof#c@x.de#rest"}};
  // An entry is the member line without its id, so what follows reads name, place and address.
  const QStringList entries = GroupMemberEntries(group);
  EXPECT_EQ(entries.first(), "Anna#1 Kiel#anna@example.org");
  EXPECT_EQ(GroupMailRecipients(entries), QStringList({"Anna#anna@example.org", "Cy#c@x.de"}));
  EXPECT_TRUE(GroupMailRecipients(GroupMemberEntries({"1#B", {"000002#Bo#2 Ulm#"}})).isEmpty());
}

// --- Pin board ----------------------------------------------------------------------------

TEST(PinRules, NoteLinesKeepAHashInTheirText)
{
  struct {
    const char* line;
    const char* pin;
    const char* left;
    const char* top;
    const char* text;
  } rows[] = {
      {"1#10#10#Milch kaufen", "1", "10", "10", "Milch kaufen"},
      {"2#5#7#Preis #1 bis #3", "2", "5", "7", "Preis #1 bis #3"},
      {"3#40", "3", "40", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    // The first three # part pin, left, top and text; later ones belong to the text. Missing
    // fields come back empty, as for "3#40".
    const TPinNote note = PinNoteFromLine(r.line);
    EXPECT_EQ(note.Pin, r.pin);
    EXPECT_EQ(note.Left, r.left);
    EXPECT_EQ(note.Top, r.top);
    EXPECT_EQ(note.Text, r.text);
  }
  // Outer blanks go, left and top are replaced, and pin and text stay, including the # inside the
  // text.
  EXPECT_EQ(MovedPinLine(" 2#5#7#a#b ", {30, 40}), "2#30#40#a#b");
  // A coordinate that is no number falls back to 10, while a negative one is taken as it stands;
  // keeping the card on the board is the job of ClampPinCard.
  EXPECT_EQ(PinPlace(PinNoteFromLine("1#x#-3#t")), QPoint(10, -3));
  EXPECT_EQ(PinNumber(PinNoteFromLine("4#1#1#t")), 4);
  // Pin 5 and a pin that is no number both give 0.
  EXPECT_EQ(PinNumber(PinNoteFromLine("5#1#1#t")), 0);
  EXPECT_EQ(PinNumber(PinNoteFromLine("x#1#1#t")), 0);
}

TEST(PinRules, CardsAndTheMenuStayOnTheBoard)
{
  struct {
    QPoint place;
    QPoint card;
  } cards[] = {
      {{-5, -7}, {0, 0}}, {{50, 60}, {50, 60}}, {{500, 900}, {300 - 140 - 4, 900}}, {{156, 0}, {156, 0}}, {{157, 3}, {156, 3}},
  };
  for (const auto& r : cards) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(r.place.x()).arg(r.place.y()).toStdString());
    // On a board 300 wide the left edge goes up to 300 - 140 - 4 = 156, so 157 becomes 156.
    // Negative values become 0. Downwards there is no limit: 900 stays.
    EXPECT_EQ(ClampPinCard(r.place, 300), r.card);
  }
  struct {
    QPoint place;
    QPoint menu;
  } menus[] = {
      // board 300 x 400, menu 120 x 90: left 0 ... 180, top 0 ... 400 - 90 + 38 = 348
      {{10, 10}, {10, 48}}, {{-4, -50}, {0, 0}}, {{290, 395}, {180, 348}}, {{180, 310}, {180, 348}},
  };
  for (const auto& r : menus) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(r.place.x()).arg(r.place.y()).toStdString());
    // The menu opens 38 pixels below the given place and is then held inside the limits: y = 10
    // gives 48, -50 gives -12 and so 0, and 395 gives 433 and so 348.
    EXPECT_EQ(ClampPinMenu(r.place, 300, 400, 120, 90), r.menu);
  }
  EXPECT_EQ(PinBoardLegend(0), "Keine Notizen vorhanden");
  EXPECT_EQ(PinBoardLegend(1), "1 Notiz");
  EXPECT_EQ(PinBoardLegend(26), "26 Notizen");
  EXPECT_EQ(DeleteNoteQuestion(3), "Soll die Notiz 3 entfernt werden?");
}

// A new note never hides another's pin and first line: it takes the first place down the
// cascade (one head a step: 24 + 13 + 2 with a line of 13 pixels) where even a one-line
// card (24 + 13 + 8 high) covers no head.
TEST(PinRules, ANewNoteDoesNotCoverTheOthers)
{
  const struct {
    const char* Name;
    QStringList Lines;
    int BoardWidth;
    QPoint Place;
  } cases[] = {
      {"leeres Brett", {}, 220, {10, 10}},
      {"eine Notiz an der ersten Stelle", {"1#10#10#a"}, 300, {49, 49}},
      {"zwei übereinander", {"1#10#10#a", "2#49#49#b"}, 300, {88, 88}},
      {"eine verschobene Notiz gibt die erste Stelle frei", {"1#200#300#a"}, 220, {10, 10}},
      {"nah an den ersten beiden Stellen", {"1#20#15#a"}, 300, {88, 88}},
      // the second place would lie on the first line of a note left of it
      {"links daneben", {"1#10#10#a", "2#0#60#b"}, 300, {127, 127}},
      // board 220 wide: right edge of a card at 220 - 140 - 4 = 76
      {"am rechten Rand wieder links", {"1#10#10#a", "1#49#49#b"}, 220, {10, 88}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // For the note at 20,15 the head covers y = 15 to 54. A card is 45 high, so both 10,10 and
    // 49,49 would touch that head, and 88,88 is the first free step. On the narrow board a step to
    // x = 88 would pass the limit of 76, so the cascade goes back to x = 10 but keeps its new
    // height.
    EXPECT_EQ(NewPinPlace(c.Lines, c.BoardWidth, 13), c.Place);
  }
  EXPECT_EQ(PinHeadHeight(13), 39);
}

TEST(PinBoardFile, MissingEmptyAndLongFiles)
{
  FreshDataFolder();
  bool existed = true;
  EXPECT_TRUE(LoadPinBoardFile(PinBoardFileName, &existed).isEmpty());
  EXPECT_FALSE(existed);
  QStringList lines;
  // The texts contain a # and the pins run from 1 to 4 in turn, so the round trip also covers the
  // separator inside a text.
  for (int i = 0; i < 26; ++i)
    lines << QStringLiteral("%1#%2#%3#Notiz %4 #x").arg(i % 4 + 1).arg(i).arg(i * 3).arg(i);
  lines << QString(); // a blank line stays a line
  SavePinBoardFile(PinBoardFileName, lines);
  EXPECT_EQ(LoadPinBoardFile(PinBoardFileName, &existed), lines);
  EXPECT_TRUE(existed);
  const QByteArray bytes = FileBytes(PinBoardFileName);
  // 26 notes and the blank line make 27 line ends; the last line has one too.
  EXPECT_EQ(bytes.count("\r\n"), 27);
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_FALSE(bytes.contains("Notiz")); // scrambled
  // Saving no notes empties the file but does not delete it, so the next load reports a file that
  // exists and holds nothing.
  SavePinBoardFile(PinBoardFileName, {});
  EXPECT_EQ(FileBytes(PinBoardFileName), QByteArray());
  EXPECT_TRUE(LoadPinBoardFile(PinBoardFileName, &existed).isEmpty());
  EXPECT_TRUE(existed);
}

TEST(GroupsFile, AWriterKilledBeforeItsRenameLeavesTheOldFile)
{
  FreshDataFolder();
  SaveGroupsFile(GroupsFileName, DefaultGroups());
  const QByteArray before = FileBytes(GroupsFileName);
  {
    // A real second process does the saving and stops at the named point, before the new file
    // takes the place of the old. Killing it there leaves no chance to clean up, which an
    // exception in this process would not show.
    TRecordChild child({QStringLiteral("save-groups"), QStringLiteral("2#Neu"), QStringLiteral("rewrite-before-commit")});
    ASSERT_TRUE(child.WaitFor("STOPPED"));
    child.Kill();
  }
  EXPECT_EQ(FileBytes(GroupsFileName), before);
  EXPECT_EQ(LoadGroupsFile(GroupsFileName), DefaultGroups());
  // The next writer clears what the killed one left and writes its own file.
  SaveGroupsFile(GroupsFileName, {{"1#Eins", {}}});
  EXPECT_EQ(LoadGroupsFile(GroupsFileName), TGroupList({{"1#Eins", {}}}));
  // The stopped writer's temporary file must be gone after the next save, or such files would pile
  // up in the folder.
  QStringList leftovers = QDir(Data()).entryList({"*.tmp"}, QDir::Files);
  EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
}

namespace {

// Contacts 000001 and 000002, each with a photo entry and a contact log, and groups that
// hold the first twice (in two groups) and the second once.
TGroupList ContactsWithGroups()
{
  FreshDataFolder();
  StartPassword.clear();
  CreateMissingDataFiles();
  for (const QString id : {"000001", "000002"}) {
    const TContactData c = GroupContact(id, QString(), "Anna", "Berg " + id);
    SaveContactRecord(c, id);
    // Both globals are set anew for each contact, so the second photo entry cannot carry over data
    // from the first.
    CurrentContact = c;
    CurrentPhoto = TPhotoData();
    SavePhoto(id, QImage(8, 8, QImage::Format_RGB32));
    TMeetData entry;
    entry.Date = "01.12.2026";
    entry.Time = "10:00";
    EXPECT_TRUE(AddMeet(id, entry));
  }
  // Built from the same fields as the saved contacts, so the member lines match what the program
  // would make of these records.
  const QString a = MemberLine(GroupContact("000001", QString(), "Anna", "Berg 000001"));
  const QString b = MemberLine(GroupContact("000002", QString(), "Anna", "Berg 000002"));
  const TGroupList groups{{"1#Familie", {a, b}}, {"3#Freunde", {}}, {"10#Beruf", {b, a}}};
  SaveGroupsFile(GroupsFileName, groups);
  return groups;
}

} // namespace

// "Alle auf diesen Kontakt bezogene Daten werden ebenfalls entfernt!": the member lines
// too, in the step that removes record, photo and log.
TEST(GroupsFile, ARemovedContactLeavesEveryGroupInTheSameStep)
{
  const TGroupList groups = ContactsWithGroups();
  TGroupList without = groups;
  // The result counts removed lines, not contacts: 000001 stood in two groups. Groups stay even
  // when they hold no member, as "Freunde" shows.
  EXPECT_EQ(RemoveContactMembers(without, "000001"), 2);
  EXPECT_EQ(without, TGroupList({{"1#Familie", {groups[0].Members[1]}}, {"3#Freunde", {}}, {"10#Beruf", {groups[2].Members[0]}}}));

  ASSERT_TRUE(DeleteContactEverywhere("000001"));
  EXPECT_EQ(LoadGroupsFile(GroupsFileName), without);
  EXPECT_FALSE(ContactExists("000001"));
  EXPECT_EQ(PhotoEntryIDs(), QStringList{"000002"});
  EXPECT_FALSE(QFile::exists(Data() + "000001.met"));
  // Groups that do not name the contact stay byte for byte.
  const QByteArray kept = FileBytes(GroupsFileName);
  SaveContactRecord(GroupContact("000003", "Nord", "", ""), "000003");
  ASSERT_TRUE(DeleteContactEverywhere("000003"));
  EXPECT_EQ(FileBytes(GroupsFileName), kept);
  // Contact 000001 is already gone, so the second removal reports false.
  EXPECT_FALSE(DeleteContactEverywhere("000001"));
}

// A disk that refuses the groups file's rename part way: the journal names it with the
// record, photo and log, so the next lock of the folder finishes all four, not three.
TEST(GroupsFile, AGroupsRenameThatFailsIsFinishedWithTheRestByTheNextLock)
{
  ContactsWithGroups();
  // Makes only the rename of the new groups file fail, with an input/output error; 0 lets every
  // other call go ahead.
  SetFileFaultHook([](const char* call, const QByteArray& path) {
    return QByteArray(call) == "rename" && path.contains("Marlevio.gps.~mlv") ? EIO : 0;
  });
  EXPECT_THROW(DeleteContactEverywhere("000001"), EWriteError);
  // Removed before the folder is locked again, since the rename that finishes the step would
  // otherwise fail a second time.
  SetFileFaultHook({});
  // The journal is still there after the failure. It is what the next lock works from, and it goes
  // away once the step is finished.
  EXPECT_TRUE(QFile::exists(JournalFileName(DataDir)));
  { TDataFolderLock lock(ContactFileName); }
  EXPECT_FALSE(QFile::exists(JournalFileName(DataDir)));
  EXPECT_FALSE(ContactExists("000001"));
  EXPECT_EQ(PhotoEntryIDs(), QStringList{"000002"});
  for (const TGroupNode& g : LoadGroupsFile(GroupsFileName))
    for (const QString& m : g.Members)
      EXPECT_EQ(MemberFields(m).IDNr, "000002") << g.Text.toStdString();
}

// --- One change against a file another program changed meanwhile --------------------------

namespace {

// This program showed notes A and B; what the other program did to the file is in each
// row's file lines.
const QStringList ShownPins{"1#10#10#A", "2#49#49#B"};

// An index of -1 means that no shown note is meant, as for a new note. Width 300 and line height
// 13 set the cascade of free places: 10, 49, 88, 127.
TPinChange PinChangeOf(TPinChange::TKind kind, const QString& shown = {}, int index = -1)
{
  TPinChange c;
  c.Kind = kind;
  c.Shown = shown;
  c.Index = index;
  c.BoardWidth = 300;
  c.LineHeight = 13;
  return c;
}

// Each row's change made to its file: what the file then holds (written only when that
// differs from what it held) and the notice.
template <class TRow, std::size_t N, class TApply, class TContent>
void ExpectEachChange(const TRow (&rows)[N], TApply apply, TContent content)
{
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    // The content argument is a pointer to a member, so one helper can check the lines of a
    // pin-board result and the groups of a group result.
    const auto result = apply(r.File, r.Change);
    EXPECT_EQ(result.*content, r.Expected);
    // Changed must be true exactly when the content differs; a row that expects its own input back
    // also checks that no write is asked for.
    EXPECT_EQ(result.Changed, r.Expected != r.File);
    EXPECT_EQ(result.Notice, r.Notice);
  }
}

} // namespace

// A change carries what this program showed, and the note is looked up again in the file by its
// content. That is why an edit still hits its note after the other program moved it or put one in
// front, where the index alone would hit the wrong one.
TEST(PinChanges, EachChangeIsMadeToTheFileAsItIsNow)
{
  using K = TPinChange::TKind;
  TPinChange add = PinChangeOf(K::Add);
  // 88,88 is the free place after the two shown notes. If the other program has put a note there
  // meanwhile, the new one goes on to 127,127.
  add.Line = "3#88#88#C";
  TPinChange edit = PinChangeOf(K::Edit, "2#49#49#B", 1);
  // If the old text is no longer in the file, the edit is added as a note of its own so that no
  // typed text is lost, and the user gets the notice. When the other program's edited note
  // occupies the place, the new one moves on to 88,88.
  edit.Line = "2#49#49#B neu";
  TPinChange move = PinChangeOf(K::Move, "2#49#49#B", 1);
  // A move replaces the place and leaves the rest of the note alone. If both programs moved the
  // note, this later move wins; if the note is gone, nothing happens and no notice is given.
  move.Place = {150, 300};
  const TPinChange remove = PinChangeOf(K::Remove, "2#49#49#B", 1);
  TPinChange clear = PinChangeOf(K::Clear);
  // Clearing takes along the notes that were on show, so one added by the other program meanwhile
  // survives.
  clear.ShownLines = ShownPins;
  QStringList full;
  // A board with 25 notes counts as full: a further note is refused with its own notice and the
  // file stays as it is.
  for (int i = 0; i < 25; ++i)
    full << QStringLiteral("1#10#%1#N%2").arg(i * 40).arg(i);
  const QString notice = QString::fromUtf8(PinNoteChangedElsewhereText);
  const struct {
    const char* Name;
    QStringList File;
    TPinChange Change;
    QStringList Expected;
    QString Notice;
  } rows[] = {
      {"new note, file as shown", ShownPins, add, {"1#10#10#A", "2#49#49#B", "3#88#88#C"}, {}},
      {"new note where the other put one meanwhile", {"1#10#10#A", "2#49#49#B", "4#88#88#X"}, add,
       {"1#10#10#A", "2#49#49#B", "4#88#88#X", "3#127#127#C"}, {}},
      {"new note, the other filled the board", full, add, full, QString::fromUtf8(PinBoardFullText)},
      {"edit, file as shown", ShownPins, edit, {"1#10#10#A", "2#49#49#B neu"}, {}},
      {"edit of a note the other moved", {"1#10#10#A", "2#200#200#B"}, edit, {"1#10#10#A", "2#200#200#B neu"}, {}},
      {"edit of a note the other removed", {"1#10#10#A"}, edit, {"1#10#10#A", "2#49#49#B neu"}, notice},
      {"edit of a note the other edited: both versions stay", {"1#10#10#A", "2#49#49#B anders"}, edit,
       {"1#10#10#A", "2#49#49#B anders", "2#88#88#B neu"}, notice},
      {"the same edit by both", {"1#10#10#A", "2#49#49#B neu"}, edit, {"1#10#10#A", "2#49#49#B neu"}, {}},
      {"edit after the other added one in front", {"4#5#300#X", "1#10#10#A", "2#49#49#B"}, edit,
       {"4#5#300#X", "1#10#10#A", "2#49#49#B neu"}, {}},
      {"move, the other added one", {"1#10#10#A", "2#49#49#B", "4#88#88#X"}, move,
       {"1#10#10#A", "2#150#300#B", "4#88#88#X"}, {}},
      {"move of a note the other removed", {"1#10#10#A"}, move, {"1#10#10#A"}, {}},
      {"move of a note the other moved: this move wins", {"1#10#10#A", "2#5#5#B"}, move, {"1#10#10#A", "2#150#300#B"}, {}},
      {"remove, the other added one", {"1#10#10#A", "2#49#49#B", "4#88#88#X"}, remove, {"1#10#10#A", "4#88#88#X"}, {}},
      {"remove of a note the other removed", {"1#10#10#A"}, remove, {"1#10#10#A"}, {}},
      {"remove of a note the other edited: its edit stays", {"1#10#10#A", "2#49#49#B anders"}, remove,
       {"1#10#10#A", "2#49#49#B anders"}, {}},
      {"clear keeps the note nobody here saw", {"1#10#10#A", "4#88#88#X", "2#49#49#B"}, clear, {"4#88#88#X"}, {}},
  };
  ExpectEachChange(rows, ApplyPinChange, &TPinChangeResult::Lines);
}

// Groups are found by name, so a rename still works after the other program changed the picture.
// When the wanted state is already there, as after the same rename by both, nothing changes and no
// notice appears. A group that is gone gives the notice for renaming, adding and moving, but not
// for removing, since the goal is then reached.
TEST(GroupChanges, EachChangeIsMadeToTheFileAsItIsNow)
{
  using K = TGroupChange::TKind;
  const QString anna = "000001#Anna Berg#24103 Kiel#anna@example.org";
  const QString bo = "000002#Bo Adler#24103 Kiel#";
  const QString cy = "000003#Cy Nord#24103 Kiel#";
  // What this program showed: Familie with Anna, Freunde with Cy.
  const TGroupList shown{{"1#Familie", {anna}}, {"3#Freunde", {cy}}};
  const TGroupNode lieferanten{"5#Lieferanten", {}};
  const QString elsewhere = GroupChangedElsewhereText("Freunde");
  const struct {
    const char* Name;
    TGroupList File;
    // The values in braces are the kind, the group as shown, and the new text or the member line.
    // A move adds the target group and the member to insert before; left empty, that last one
    // means the end of the group.
    TGroupChange Change;
    TGroupList Expected;
    QString Notice;
  } rows[] = {
      {"new group, the other added one", {shown[0], shown[1], lieferanten}, {K::AddGroup, {}, "4#Kunden"},
       {shown[0], shown[1], lieferanten, {"4#Kunden", {}}}, {}},
      {"the same new group by both", {shown[0], shown[1], {"4#Kunden", {}}}, {K::AddGroup, {}, "6#kunden"},
       {shown[0], shown[1], {"4#Kunden", {}}}, GroupExistsText("kunden")},
      {"rename, the other added a group", {shown[0], shown[1], lieferanten}, {K::EditGroup, "3#Freunde", "3#Bekannte"},
       {shown[0], {"3#Bekannte", {cy}}, lieferanten}, {}},
      {"rename of a group the other renamed", {shown[0], {"3#Kumpel", {cy}}}, {K::EditGroup, "3#Freunde", "3#Bekannte"},
       {shown[0], {"3#Kumpel", {cy}}}, elsewhere},
      {"rename of a group the other removed", {shown[0]}, {K::EditGroup, "3#Freunde", "3#Bekannte"}, {shown[0]}, elsewhere},
      {"the same rename by both", {shown[0], {"3#Bekannte", {cy}}}, {K::EditGroup, "3#Freunde", "3#Bekannte"},
       {shown[0], {"3#Bekannte", {cy}}}, {}},
      {"rename of a group whose picture the other changed", {shown[0], {"8#Freunde", {cy}}},
       {K::EditGroup, "3#Freunde", "3#Bekannte"}, {shown[0], {"3#Bekannte", {cy}}}, {}},
      {"rename to a name the other took", {shown[0], shown[1], {"3#Bekannte", {}}}, {K::EditGroup, "3#Freunde", "3#Bekannte"},
       {shown[0], shown[1], {"3#Bekannte", {}}}, GroupExistsText("Bekannte")},
      {"remove, the other added a member elsewhere", {{"1#Familie", {anna, bo}}, shown[1]}, {K::DeleteGroup, "3#Freunde"},
       {{"1#Familie", {anna, bo}}}, {}},
      {"remove of a group the other removed", {shown[0]}, {K::DeleteGroup, "3#Freunde"}, {shown[0]}, {}},
      {"member added, the other added another", {shown[0], {"3#Freunde", {cy, anna}}}, {K::AddMember, "3#Freunde", bo},
       {shown[0], {"3#Freunde", {cy, anna, bo}}}, {}},
      {"member added to a group the other removed", {shown[0]}, {K::AddMember, "3#Freunde", bo}, {shown[0]}, elsewhere},
      {"the same member added by both", {shown[0], {"3#Freunde", {cy, bo}}}, {K::AddMember, "3#Freunde", bo},
       {shown[0], {"3#Freunde", {cy, bo}}}, MemberExistsText("Bo Adler", "Freunde")},
      {"member removed, the other added another", {{"1#Familie", {anna, bo}}, shown[1]}, {K::DeleteMember, "1#Familie", anna},
       {{"1#Familie", {bo}}, shown[1]}, {}},
      {"member moved, the other added a group", {shown[0], shown[1], lieferanten},
       {K::MoveMember, "1#Familie", anna, "3#Freunde", {}}, {{"1#Familie", {}}, {"3#Freunde", {cy, anna}}, lieferanten}, {}},
      {"the same move by both", {{"1#Familie", {}}, {"3#Freunde", {cy, anna}}}, {K::MoveMember, "1#Familie", anna, "3#Freunde", {}},
       {{"1#Familie", {}}, {"3#Freunde", {cy, anna}}}, {}},
      {"moved before a member the other removed: to the end", {shown[0], {"3#Freunde", {bo}}},
       {K::MoveMember, "1#Familie", anna, "3#Freunde", cy}, {{"1#Familie", {}}, {"3#Freunde", {bo, anna}}}, {}},
      {"moved into a group the other removed", {shown[0]}, {K::MoveMember, "1#Familie", anna, "3#Freunde", {}}, {shown[0]},
       elsewhere},
  };
  ExpectEachChange(rows, ApplyGroupChange, &TGroupChangeResult::Groups);
}

// The step reads the file under the lock, so a change another program wrote after this one
// read it survives; the file's stamp tells a look of this program's own write from another's.
TEST(GroupsFile, AChangeKeepsWhatAnotherProgramWroteAndTheStampTellsItsWrites)
{
  FreshDataFolder();
  TGroupChangeResult mine = ChangeGroupsFile(GroupsFileName, {TGroupChange::TKind::AddGroup, {}, "0#Gruppe A"});
  // The file did not exist, so the change starts from the five default groups and adds one.
  EXPECT_EQ(mine.Groups.size(), 6); // the defaults and the new group
  // A stamp taken right after a write can still be Young. In that state a Moved answer is accepted
  // even though nobody else wrote; with an older stamp it would be an error.
  EXPECT_FALSE(mine.Seen.Moved(GroupsFileName) && !mine.Seen.Young);
  // The other program writes its group into the file.
  TGroupList other = LoadGroupsFile(GroupsFileName);
  other.append(TGroupNode{"0#Gruppe B", {}});
  SaveGroupsFile(GroupsFileName, other);
  // The other program's write has to show against the stamp taken with this program's own change.
  EXPECT_TRUE(mine.Seen.Moved(GroupsFileName));
  TPinChange note;
  // The kind is left at its default, which adds a note.
  note.Line = "1#10#10#Notiz von A";
  ChangePinBoardFile(PinBoardFileName, note);
  SavePinBoardFile(PinBoardFileName, LoadPinBoardFile(PinBoardFileName) << "1#49#49#Notiz von B");
  note.Line = "1#10#10#Noch eine von A";
  // This program never loaded the note from B, yet the result holds all three, because the change
  // is applied to what is in the file now. The returned lines are the same as those in the file.
  const TPinChangeResult pins = ChangePinBoardFile(PinBoardFileName, note);
  EXPECT_EQ(LoadPinBoardFile(PinBoardFileName), pins.Lines);
  EXPECT_EQ(pins.Lines.size(), 3);
  EXPECT_TRUE(pins.Lines.join('|').contains("Notiz von B"));
  // Nothing to change writes nothing.
  const QByteArray groups = FileBytes(GroupsFileName);
  mine = ChangeGroupsFile(GroupsFileName, {TGroupChange::TKind::DeleteGroup, "0#Gibt es nicht"});
  EXPECT_FALSE(mine.Changed);
  EXPECT_EQ(FileBytes(GroupsFileName), groups);
  // Five defaults, Gruppe A and Gruppe B; the removal of an unknown group took nothing away.
  EXPECT_EQ(LoadGroupsFile(GroupsFileName).size(), 7);
}
