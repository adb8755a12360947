#pragma once

// Contact groups without widgets: the two-level model the tree shows, the groups file,
// the member line of a contact and the rules of the group commands (duplicates, drops,
// moves, the mail recipients). The tree and the main window call these.
//
// A group's text is "<picture>#<name>" (the name may hold "#"); a member's text is
// "<IDNr>#<name>#<PLZ Place>#<EMail>".

#include "RecordTypes.h"
#include "ScrambledLines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QIODevice;

struct TGroupNode {
  QString Text;
  QStringList Members;
  bool operator==(const TGroupNode&) const = default;
};
using TGroupList = QList<TGroupNode>;

// Familie, Freunde, Hobby, Beruf, Verein with their pictures, for a missing file.
TGroupList DefaultGroups();

// Lines (already unscrambled) -> groups: a line without leading TAB starts a group, a
// line with one or more TABs is a member of the last group (also one more than a level
// deeper); the first line is always a group. Empty lines carry nothing and are skipped.
TGroupList GroupsFromLines(const QStringList& lines);
// Groups -> lines: a group line, then its members, each after one TAB.
QStringList GroupsToLines(const TGroupList& groups);

TGroupList ReadGroups(QIODevice& device);
void WriteGroups(QIODevice& device, const TGroupList& groups);
// The groups file: a missing file gives the defaults (and *existed false); the defaults
// are not written back. Throws the record layer's errors.
TGroupList LoadGroupsFile(const QString& fileName, bool* existed = nullptr);
// Atomic under the data folder's lock; a failure leaves the old file.
void SaveGroupsFile(const QString& fileName, const TGroupList& groups);

// Removes every member line of the contact id from every group; the number removed.
int RemoveContactMembers(TGroupList& groups, const QString& id);
// The groups file's bytes without the contact's member lines; nullopt when it names the
// contact nowhere (the file then stays byte for byte as it is).
std::optional<QByteArray> GroupsFileWithout(const QByteArray& content, const QString& id);
// The contact with everything stored about it: record, photo entry, contact log and its
// member lines in the groups, in one step (DeleteContactWithData); false when it is gone.
bool DeleteContactEverywhere(const QString& id);

constexpr int GroupPictureCount = 21;
// The picture number before the first "#": a whole number 0 ... 20, else 0.
int GroupPicture(const QString& groupText);
// Everything after the first "#" (the whole text when there is none).
QString GroupName(const QString& groupText);
// "<picture>#<name>".
QString GroupText(int picture, const QString& name);
// A name the file can hold: not empty, no TAB, CR or LF.
bool IsValidGroupName(const QString& name);
// "1 Kontakt", "0 Kontakte", "2 Kontakte".
QString GroupMemberCountText(int count);

struct TMemberFields {
  QString IDNr, Name, Place, EMail;
};
// A member text split at every "#" (what follows a fourth "#" belongs to no field).
TMemberFields MemberFields(const QString& memberText);
// The member's name: the trimmed Firma, else trimmed first name, one blank, trimmed
// last name (the blank stays when one is empty).
QString MemberName(const TContactData& contact);
// The member text of a contact. A "#" in the name or place becomes a blank (it would
// shift the fields), and so does a TAB, CR or LF anywhere (they would break the line).
QString MemberLine(const TContactData& contact);

// Case-insensitive (a-z folded) comparisons as the group commands make them.
bool SameGroupText(const QString& a, const QString& b);
// A new group: true when a group of that name exists (the picture does not count).
bool GroupNameTaken(const TGroupList& groups, const QString& newText);
// A changed group: true when a group has exactly that text (picture and name), the
// changed group itself included.
bool GroupTextTaken(const TGroupList& groups, const QString& newText);

// "Die Gruppe "<name>" ist bereits vorhanden!"
QString GroupExistsText(const QString& name);
// "Der Kontakt "<member>" ist bereits in der Gruppe "<group>" vorhanden!"
QString MemberExistsText(const QString& memberName, const QString& groupName);
QString MemberNotFoundText(const QString& idNr);
QString DeleteMemberQuestion(const QString& groupName);
QString DeleteGroupQuestion(const QString& groupName);
inline constexpr char NoGroupMembersText[] = "Es sind keine Kontakte in der Gruppe vorhanden!";
inline constexpr char NoGroupMailText[] = "Es sind keine E-Mailadressen in der Gruppe vorhanden!";

// A member's place in the model: group index and member index (-1 for the group row).
struct TGroupPos {
  int Group = -1;
  int Member = -1;
  bool IsMember() const { return Member >= 0; }
};

// Adds the member line as the last member of group g; false (nothing changed) when the
// group already holds exactly that line.
bool AddGroupMember(TGroupList& groups, int g, const QString& line);

enum class TMoveResult { Moved, AlreadyThere, Nothing };
// Moves the member at `from` onto `target` (a group row: its end; a member: just before
// it). Refused when the target's group is another group that already has the text.
TMoveResult MoveGroupMember(TGroupList& groups, TGroupPos from, TGroupPos target);

// The member texts of a group after their first "#": name, place and address.
QStringList GroupMemberEntries(const TGroupNode& group);
// "name#address" for every member with an address.
QStringList GroupMailRecipients(const QStringList& memberEntries);

// One change of the groups as this program's user made it, applied to the file as it is
// when the change is written: another program on the same data folder may have changed
// the file since this program read it. A group is the one of that text, else the one of
// that name (its picture changed meanwhile); a member is its line in that group.
struct TGroupChange {
  enum class TKind { AddGroup, EditGroup, DeleteGroup, AddMember, DeleteMember, MoveMember };
  TGroupChange(TKind kind, QString group, QString text = {}, QString target = {}, QString before = {})
      : Kind(kind), Group(std::move(group)), Text(std::move(text)), Target(std::move(target)), Before(std::move(before))
  {
  }
  TKind Kind;
  QString Group;  // the group's text as shown (every kind but AddGroup)
  QString Text;   // AddGroup, EditGroup: the new group text; the member kinds: the member's line
  QString Target; // MoveMember: the text of the group it is dropped on
  QString Before; // MoveMember: the member it is dropped on (it goes before it), empty for the group row
};
struct TGroupChangeResult {
  TGroupList Groups;    // the file's groups with the change
  bool Changed = false; // whether they differ from the file
  TGroupPos At;         // where the group or member changed stands now (-1: none)
  QString Notice;       // why it was not made (German); empty when made or nothing was left to do
  TLineFileSeen Seen;   // the file as written or read in the step (ChangeGroupsFile)
};
// AddGroup: refused (GroupExistsText) when the name is there, also when another program
// added it. EditGroup: refused when the new text is there, done when the other made the
// same change; the group gone or renamed meanwhile: GroupChangedElsewhereText. DeleteGroup,
// DeleteMember: what is gone meanwhile needs nothing. AddMember: MemberExistsText when the
// group holds the line; its group gone: GroupChangedElsewhereText. MoveMember: the rules
// of MoveGroupMember; a member gone meanwhile, nothing; a target member gone, the end of
// the target group.
TGroupChangeResult ApplyGroupChange(const TGroupList& fileGroups, const TGroupChange& change);
// One step under the folder's lock: the file read (a missing one gives the defaults), the
// change applied, the file written (atomically) only when the change changed it. Throws
// the record layer's errors.
TGroupChangeResult ChangeGroupsFile(const QString& fileName, const TGroupChange& change);
// The file and its stamp, read in one step under the folder's lock.
TGroupList LoadGroupsFileSeen(const QString& fileName, TLineFileSeen& seen);
// "Die Gruppe "<name>" wurde inzwischen an einem anderen Arbeitsplatz umbenannt oder
// entfernt. Es wurde nichts geändert."
QString GroupChangedElsewhereText(const QString& name);
