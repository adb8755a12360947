/*
 * Converts contact groups between tab-indented lines and a two-level list, builds and splits the
 * texts of groups and members, and makes single changes to that list. Loading runs from scrambled
 * lines through GroupsFromLines, saving runs back through GroupsToLines. A user's change goes
 * through ChangeGroupsFile, which reads the file again, lets ApplyGroupChange work on that fresh
 * list and has it written only when something differs. The list may have moved on since it was
 * shown, so a change finds its groups and members by their text, not by an index. No state is kept
 * here between calls.
 */
#include "GroupRules.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "ScrambledLines.h"

#include <QIODevice>

namespace {

// A missing file gives the defaults.
TGroupList GroupsOrDefaults(const std::optional<QStringList>& lines)
{
  // Only a missing file brings the defaults: a file that exists without lines gives an empty list,
  // so a user who deleted every group does not get them back.
  return lines ? GroupsFromLines(*lines) : DefaultGroups();
}

} // namespace

TGroupList DefaultGroups()
{
  return {{QStringLiteral("1#Familie"), {}},
          {QStringLiteral("3#Freunde"), {}},
          {QStringLiteral("6#Hobby"), {}},
          {QStringLiteral("10#Beruf"), {}},
          {QStringLiteral("7#Verein"), {}}};
}

TGroupList GroupsFromLines(const QStringList& lines)
{
  TGroupList groups;
  for (const QString& line : lines) {
    qsizetype level = 0;
    while (level < line.size() && line.at(level) == QLatin1Char('\t'))
      ++level;
    const QString text = line.mid(level);
    if (text.isEmpty())
      continue;
    // A member needs a group to go into, so an indented line before any group becomes a group
    // itself, without its TABs. After "1#Familie", lines with one TAB and with three TABs both
    // become members of Familie.
    if (level == 0 || groups.isEmpty())
      groups.append({text, {}});
    else
      groups.last().Members.append(text);
  }
  return groups;
}

QStringList GroupsToLines(const TGroupList& groups)
{
  // Reading the lines back gives the same list only while no text is empty, starts with a TAB or
  // holds a line break. An empty group text would be skipped on reading, and its members would
  // fall to the group before it.
  QStringList lines;
  for (const TGroupNode& g : groups) {
    lines.append(g.Text);
    for (const QString& m : g.Members)
      lines.append(QLatin1Char('\t') + m);
  }
  return lines;
}

TGroupList ReadGroups(QIODevice& device)
{
  // No defaults here: a device without lines gives an empty list.
  return GroupsFromLines(ReadScrambledLines(device));
}

void WriteGroups(QIODevice& device, const TGroupList& groups)
{
  WriteScrambledLines(device, GroupsToLines(groups));
}

TGroupList LoadGroupsFile(const QString& fileName, bool* existed)
{
  const std::optional<QStringList> lines = LoadScrambledLinesFile(fileName);
  if (existed)
    *existed = lines.has_value();
  return GroupsOrDefaults(lines);
}

void SaveGroupsFile(const QString& fileName, const TGroupList& groups)
{
  // Writes the whole list, whatever the file holds by then. To put one change on top of the
  // current content, use ChangeGroupsFile.
  SaveScrambledLinesFile(fileName, GroupsToLines(groups));
}

int RemoveContactMembers(TGroupList& groups, const QString& id)
{
  int removed = 0;
  // The id is compared exactly and with the whole first field, so "12" leaves the member "123#..."
  // alone.
  for (TGroupNode& g : groups)
    removed += int(g.Members.removeIf([&](const QString& m) { return MemberFields(m).IDNr == id; }));
  return removed;
}

std::optional<QByteArray> GroupsFileWithout(const QByteArray& content, const QString& id)
{
  TGroupList groups = GroupsFromLines(DecodeScrambledLines(content));
  if (RemoveContactMembers(groups, id) == 0)
    return std::nullopt;
  return EncodeScrambledLines(GroupsToLines(groups));
}

bool DeleteContactEverywhere(const QString& id)
{
  // The groups part is handed over as a function from old bytes to new bytes, so it works on the
  // content it is given and not on a list loaded earlier.
  return DeleteContactWithData(id, [id](const QByteArray& content) { return GroupsFileWithout(content, id); });
}

int GroupPicture(const QString& groupText)
{
  const qsizetype hash = groupText.indexOf(QLatin1Char('#'));
  bool ok = false;
  const int n = groupText.left(hash < 0 ? groupText.size() : hash).toInt(&ok);
  // "7#Verein" gives 7; "21#Verein" is out of range, and "Verein" is no number, so both give 0.
  return ok && n >= 0 && n < GroupPictureCount ? n : 0;
}

QString GroupName(const QString& groupText)
{
  const qsizetype hash = groupText.indexOf(QLatin1Char('#'));
  // Cuts at the first "#" only, so "3#A#B" is named "A#B".
  return hash < 0 ? groupText : groupText.mid(hash + 1);
}

QString GroupText(int picture, const QString& name)
{
  return QString::number(picture) + QLatin1Char('#') + name;
}

bool IsValidGroupName(const QString& name)
{
  return !name.isEmpty() && !name.contains(QLatin1Char('\t')) && !name.contains(QLatin1Char('\r')) &&
         !name.contains(QLatin1Char('\n'));
}

QString GroupMemberCountText(int count)
{
  return QString::number(count) + (count == 1 ? QStringLiteral(" Kontakt") : QStringLiteral(" Kontakte"));
}

TMemberFields MemberFields(const QString& memberText)
{
  const QStringList parts = memberText.split(QLatin1Char('#'));
  // value() gives an empty string for a part that is not there, so a short line such as "12#Berg"
  // has an empty Place and EMail instead of failing.
  return {parts.value(0), parts.value(1), parts.value(2), parts.value(3)};
}

QString MemberName(const TContactData& contact)
{
  const QString firma = contact.Firma.trimmed();
  if (!firma.isEmpty())
    return firma;
  return contact.FirstName.trimmed() + QLatin1Char(' ') + contact.LastName.trimmed();
}

namespace {

QString LineSafe(QString text)
{
  // Each character is replaced by one blank, so the length stays and CR LF becomes two blanks.
  for (QChar& c : text)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  return text;
}

QString FieldSafe(const QString& text)
{
  QString out = LineSafe(text);
  out.replace(QLatin1Char('#'), QLatin1Char(' '));
  return out;
}

} // namespace

QString MemberLine(const TContactData& contact)
{
  // The order of the fields is fixed by MemberFields and by GroupMailRecipients, which pick them
  // by position. Groups also recognise a member by this whole line, so a contact whose place or
  // address changed gives a different line, which AddGroupMember does not take for a duplicate.
  return LineSafe(contact.IDNr) + QLatin1Char('#') + FieldSafe(MemberName(contact)) + QLatin1Char('#') +
         FieldSafe(contact.PLZ + QLatin1Char(' ') + contact.Place) + QLatin1Char('#') + LineSafe(contact.EMail);
}

bool SameGroupText(const QString& a, const QString& b)
{
  return UpperAZ(a) == UpperAZ(b);
}

bool GroupNameTaken(const TGroupList& groups, const QString& newText)
{
  // "5#freunde" is taken when "3#Freunde" exists, while GroupTextTaken would let it pass because
  // the pictures differ.
  const QString name = GroupName(newText);
  for (const TGroupNode& g : groups)
    if (SameGroupText(GroupName(g.Text), name))
      return true;
  return false;
}

namespace {

// Where a group of that text (letters of A-Z in either case alike) stands, or -1.
int GroupTextAt(const TGroupList& groups, const QString& text)
{
  for (int i = 0; i < groups.size(); ++i)
    if (SameGroupText(groups.at(i).Text, text))
      return i;
  return -1;
}

} // namespace

bool GroupTextTaken(const TGroupList& groups, const QString& newText)
{
  return GroupTextAt(groups, newText) >= 0;
}

QString GroupExistsText(const QString& name)
{
  return QStringLiteral("Die Gruppe \"%1\" ist bereits vorhanden!").arg(name);
}

QString MemberExistsText(const QString& memberName, const QString& groupName)
{
  return QStringLiteral("Der Kontakt \"%1\" ist bereits in der Gruppe \"%2\" vorhanden!").arg(memberName, groupName);
}

QString MemberNotFoundText(const QString& idNr)
{
  return QStringLiteral("Der Kontakt mit der ID-Nr. \"%1\" wurde nicht gefunden.").arg(idNr);
}

QString DeleteMemberQuestion(const QString& groupName)
{
  return QStringLiteral("Soll der gewählte Kontakt aus der Gruppe \"%1\" entfernt werden?").arg(groupName);
}

QString DeleteGroupQuestion(const QString& groupName)
{
  return QStringLiteral("Soll die Gruppe \"%1\" entfernt werden?").arg(groupName);
}

bool AddGroupMember(TGroupList& groups, int g, const QString& line)
{
  // False also stands for a group index out of range; a caller that reports a duplicate must have
  // checked the index first, as ApplyGroupChange does.
  if (g < 0 || g >= groups.size() || groups[g].Members.contains(line))
    return false;
  groups[g].Members.append(line);
  return true;
}

TMoveResult MoveGroupMember(TGroupList& groups, TGroupPos from, TGroupPos target)
{
  if (from.Group < 0 || from.Group >= groups.size() || !from.IsMember() ||
      from.Member >= groups[from.Group].Members.size() || target.Group < 0 || target.Group >= groups.size())
    return TMoveResult::Nothing;
  QStringList& source = groups[from.Group].Members;
  QStringList& dest = groups[target.Group].Members;
  // A copy, because the entry is removed from its list before it is inserted again. source and
  // dest can be the same list.
  const QString text = source.at(from.Member);
  if (!target.IsMember()) {
    if (dest.contains(text))
      return TMoveResult::AlreadyThere;
    source.removeAt(from.Member);
    dest.append(text);
    return TMoveResult::Moved;
  }
  if (target.Member >= dest.size())
    return TMoveResult::Nothing;
  // Within one group the text is of course already there, so only a move between groups is
  // checked.
  if (target.Group != from.Group && dest.contains(text))
    return TMoveResult::AlreadyThere;
  if (target.Group == from.Group && target.Member == from.Member)
    return TMoveResult::Moved; // onto itself: its place stays
  // With A, B, C, D, moving A (0) onto C (2) lowers at to 1: the removal leaves B, C, D and the
  // insertion gives B, A, C, D. Moving D (3) onto B (1) needs no correction and gives A, D, B, C.
  int at = target.Member;
  if (target.Group == from.Group && from.Member < at)
    --at; // the removal moves the target up by one
  source.removeAt(from.Member);
  dest.insert(at, text);
  return TMoveResult::Moved;
}

QStringList GroupMemberEntries(const TGroupNode& group)
{
  QStringList out;
  for (const QString& m : group.Members) {
    const qsizetype hash = m.indexOf(QLatin1Char('#'));
    // A member without "#" still gets an entry, an empty one, so entries and members keep the same
    // indexes.
    out.append(hash < 0 ? QString() : m.mid(hash + 1));
  }
  return out;
}

QStringList GroupMailRecipients(const QStringList& memberEntries)
{
  QStringList out;
  for (const QString& entry : memberEntries) {
    const QStringList parts = entry.split(QLatin1Char('#'));
    // The entries come from GroupMemberEntries without the IDNr, so the address is part 2 here,
    // not part 3 as in the member line.
    const QString address = parts.value(2);
    if (!address.isEmpty())
      out.append(parts.value(0) + QLatin1Char('#') + address);
  }
  return out;
}

namespace {

// The group shown as `text`: that text, else that name; -1 when neither is there.
int FindShownGroup(const TGroupList& groups, const QString& text)
{
  // The exact text is looked for in the whole list before names count. With "1#Team" and "2#Team",
  // "2#Team" must find the second; a single loop testing both would stop at the first.
  for (int g = 0; g < int(groups.size()); ++g)
    if (groups.at(g).Text == text)
      return g;
  for (int g = 0; g < int(groups.size()); ++g)
    if (SameGroupText(GroupName(groups.at(g).Text), GroupName(text)))
      return g;
  return -1;
}

} // namespace

QString GroupChangedElsewhereText(const QString& name)
{
  return QStringLiteral("Die Gruppe \"%1\" wurde inzwischen an einem anderen Arbeitsplatz umbenannt oder "
                        "entfernt. Es wurde nichts geändert.")
      .arg(name);
}

TGroupChangeResult ApplyGroupChange(const TGroupList& fileGroups, const TGroupChange& change)
{
  TGroupChangeResult r;
  // Works on a copy, so fileGroups stays as read and can be compared with the result after a move.
  r.Groups = fileGroups;
  TGroupList& groups = r.Groups;
  const int g = change.Kind == TGroupChange::TKind::AddGroup ? -1 : FindShownGroup(groups, change.Group);
  const auto gone = [&] { r.Notice = GroupChangedElsewhereText(GroupName(change.Group)); };
  switch (change.Kind) {
  case TGroupChange::TKind::AddGroup:
    if (GroupNameTaken(groups, change.Text)) {
      r.Notice = GroupExistsText(GroupName(change.Text));
      break;
    }
    groups.append({change.Text, {}});
    r.At = {int(groups.size()) - 1, -1};
    r.Changed = true;
    break;
  case TGroupChange::TKind::EditGroup:
    // This comes before the test for a missing group: if another program already renamed
    // "3#Freunde" to "3#Clique", the old text is no longer found, yet the same change is done and
    // needs no notice.
    if (const int taken = GroupTextAt(groups, change.Text); taken >= 0) {
      // Renamed so there already: by the other program, the same change needs nothing.
      const bool sameByOther = g < 0 || groups.at(g).Text != change.Group;
      if (sameByOther)
        r.At = {taken, -1};
      else
        r.Notice = GroupExistsText(GroupName(change.Text));
      break;
    }
    if (g < 0) {
      gone();
      break;
    }
    groups[g].Text = change.Text;
    r.At = {g, -1};
    r.Changed = true;
    break;
  case TGroupChange::TKind::DeleteGroup:
    if (g >= 0) {
      groups.removeAt(g);
      r.Changed = true;
    }
    break;
  case TGroupChange::TKind::AddMember:
    if (g < 0) {
      gone();
      break;
    }
    if (!AddGroupMember(groups, g, change.Text)) {
      r.Notice = MemberExistsText(MemberFields(change.Text).Name, GroupName(groups.at(g).Text));
      break;
    }
    r.At = {g, int(groups.at(g).Members.size()) - 1};
    r.Changed = true;
    break;
  case TGroupChange::TKind::DeleteMember:
    // Removes one line at most, even if the file holds the same line twice.
    if (g >= 0 && groups[g].Members.removeOne(change.Text))
      r.Changed = true;
    break;
  case TGroupChange::TKind::MoveMember: {
    const int member = g < 0 ? -1 : int(groups.at(g).Members.indexOf(change.Text));
    const int target = FindShownGroup(groups, change.Target);
    if (member < 0)
      break; // moved or removed meanwhile: the tree shows where it is now
    if (target < 0) {
      r.Notice = GroupChangedElsewhereText(GroupName(change.Target));
      break;
    }
    // -1 makes the target a group row, so the member goes to the end when no Before was given or
    // that member is gone.
    const int before = change.Before.isEmpty() ? -1 : int(groups.at(target).Members.indexOf(change.Before));
    switch (MoveGroupMember(groups, {g, member}, {target, before})) {
    case TMoveResult::AlreadyThere:
      r.Notice = MemberExistsText(MemberFields(change.Text).Name, GroupName(groups.at(target).Text));
      break;
    case TMoveResult::Nothing: break;
    case TMoveResult::Moved:
      // Moved is also returned for a drop onto itself; comparing the lists keeps such a drop from
      // writing the file.
      r.Changed = groups != fileGroups;
      // Looked up after the move, since removal and insertion may have shifted the index.
      r.At = {target, int(groups.at(target).Members.indexOf(change.Text))};
      break;
    }
    break;
  }
  }
  return r;
}

TGroupList LoadGroupsFileSeen(const QString& fileName, TLineFileSeen& seen)
{
  return GroupsOrDefaults(LoadScrambledLinesFileSeen(fileName, seen));
}

TGroupChangeResult ChangeGroupsFile(const QString& fileName, const TGroupChange& change)
{
  TGroupChangeResult r;
  // The change is applied to the lines handed in, and nullopt leaves the file unwritten. When the
  // file was missing, a change writes the defaults along with it: adding one group to them stores
  // six.
  const TLineFileSeen seen = ChangeScrambledLinesFile(fileName, [&](const std::optional<QStringList>& lines) {
    r = ApplyGroupChange(GroupsOrDefaults(lines), change);
    return r.Changed ? std::optional<QStringList>(GroupsToLines(r.Groups)) : std::nullopt;
  });
  // Set after the call, because the function above replaces r as a whole.
  r.Seen = seen;
  return r;
}
