#pragma once

// The record-file layer: every routine that reads, writes, seeks, deletes or numbers the
// records of a data file. Each operation takes the data folder's lock, opens its file,
// works and closes it before it returns; no file stays open between two calls. Records
// travel as values: a find gives the record it read, a save stores the record passed in,
// and no global is read or written on the way. The routines named after the current-record
// buffers of VarUnit (SaveTerm, LoadContact, SavePhoto, ...) are thin wrappers that take
// their record from the buffer or put it there, for the callers that work on a buffer. List fillers that fill a
// widget live with their widget; the row builders here give them their rows.

#include "KVT_Utils.h"
#include "RecordTypes.h"
#include "Win1252.h"
#include "VarUnit.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <functional>

class QIODevice;

// --- Scrambling of protected text fields ---

// Symmetric: ScrambleText(ScrambleText(s)) == s. Same length; each character is mapped
// by a value of its position only; every result is a Windows-1252 character. Fixed for
// ever: files written with another table cannot be read.
QString ScrambleText(const QString& text);
// Every string field of a contact except IDNr (Activ and the memo are not strings).
void ScrambleContact(TContactData& contact);
// Only the texts the contact lists show (DecodeContactListFields reads them); the others
// are left as they are.
void ScrambleContactListFields(TContactData& contact);
// Every string field of the own data except FaxLogo.
void ScrambleOwnData(TOwnData& data);
void ScrambleOwnData(); // on OwnData

// --- Data files in general ---

// The one notice of a save of typed text that had to fit it into the code page
// (Win1252SaveNotice, an information box); nothing when nothing changed. Shown after
// the write succeeded, once per save, however many records or lines it wrote; it names
// what was saved (place).
void ShowSaveFitNotice(const TWin1252Fit& fit, TFitPlace place);

// Creates the data files that do not exist yet: empty appointment, task and photo files,
// the contacts file with its password header (from StartPassword). A link whose target is
// away is not missing: nothing is created in its place.
void CreateMissingDataFiles();
// The data files that are links whose target cannot be reached now, each with its target
// and what follows for it ("Datei ... kann nicht gelesen werden. Sie ist eine Verknüpfung,
// deren Ziel ... nicht erreichbar ist. ..."); empty when every link leads somewhere.
// names (when given) receives those files.
QString UnreachableDataFilesNotice(QStringList* names = nullptr);
// The data files with a second name (a hard link, SecondNameReason in FileSteps.h), one
// line each with the reason, for the start's one notice; empty when there are none. Every
// write refuses them with the same words.
QString SecondNameDataFilesNotice();
// The start's look at the record files (appointments, contacts, tasks, contact logs): a
// last record cut short, or a contacts file shorter than its password header, has its
// bytes set aside beside the file ("<file>.rest-<time>") and the file mended where the
// folder can be written; where it cannot, the file stays as it is (and reads find no
// record in a cut header). One notice per damaged file, naming the file kept.
QStringList SetAsideDamagedRecordFiles();
// True when the file does not exist or another process holds the data folder right now.
bool IsFileUnavailable(const QString& fileName);

// --- Appointments ("Marlevio.ter") ---

QString NewTermID(); // first free of "000001" ... "100000", else empty text
// count free IDs from `from` upward (at most "999999"), in order; fewer when they run out.
QStringList NewTermIDs(int count, int from);
bool GetTermIDs(QStringList* ids);
// On a stream the caller opened under TDataFolderLock: leaves the position at the
// record (true) or at the end (false).
bool SeekTerm(QIODevice& stream, const QString& id);
// The record under the key id, in place when the key is there, else appended.
void SaveTermRecord(const TTermData& record, const QString& id);
void SaveTerm(const QString& id);   // CurrentTerm, as SaveTermRecord
bool LoadTerm(const QString& id);   // fills CurrentTerm when found
// The record of an ID, read into a local value; no global is touched.
std::optional<TTermData> FindTerm(const QString& id);
bool DeleteTerm(const QString& id); // true when the record was there
int DeleteTerms(const QSet<QString>& ids);                 // number removed
bool ReplaceTerm(const QString& id, const TTermData& record); // delete + append; nothing when id is missing
void AppendTerms(const QList<TTermData>& records);          // a series, all or nothing
int RewriteTerms(const std::function<bool(TTermData& record)>& keep); // number dropped
bool ClearTermRemind(const QString& id); // false (nothing written) when the record is gone
QList<TTermData> ReadTerms();

// Rows of today's list: "ID#date#start#minutes#contact#note#reminder", in file order.
QStringList TodayTermItems(const QDate& today);
QStringList TodayTermItems();
// Appointments dated first ... last (both included), in file order.
QList<TTermData> TermsBetween(const QDate& first, const QDate& last);
// Day numbers of a month that have an appointment (done ones too), ascending.
QList<int> TermDaysOfMonth(int year, int month);
// Description of the first other appointment of that date whose span overlaps
// [time, time + duration), else empty text.
QString CheckTermConflict(const QString& id, const QString& date, const QString& time, int duration);
int CountExpiredTerms(const QDateTime& now);
int CountExpiredTerms();
// Records that do not read as appointments (a date or time that does not convert, a
// duration outside 0 .. a day): every view leaves them out; the views say how many.
int DamagedTermCount();
// "n Termine konnten nicht gelesen werden." ("1 Termin konnte ..." for one).
QString DamagedTermsNotice(int count);
bool IsDamagedTerm(const TTermData& record);
// The records the reminder watches today: reminder on, not done, dated today or
// reminding today, in file order; damaged ones left out.
QList<TTermData> ReminderTermsOf(const QDate& today);

// --- Contacts ("Marlevio.con", behind a 21-byte password header) ---

void ReadPasswordHeader();  // sets StartPassword
void WritePasswordHeader(); // writes StartPassword
// Sets StartPassword to the stored form of a new password (its first 20 characters);
// empty text removes the password; StartPassword itself given back keeps it unchanged.
// WritePasswordHeader stores it.
void SetStartPassword(const QString& plain);
bool VerifyStartPassword(const QString& typed);
// True when the program may start: no password, or askPassword (the password dialog:
// false on cancel) gave the right one.
bool CheckStartPassword(const std::function<bool(QString& passCode)>& askPassword);

// The lowest number no contact has and no photo entry or contact log holds.
QString NewContactID();
// The six-digit numbers that photo entries and contact-log files hold (a new contact
// must not take one of them).
QSet<int> ContactNumbersWithPhotoOrLog();
bool ContactExists(const QString& id);
// Company (trimmed) + ", " + place; else last name, first name, place; a separator only
// between two parts that hold something. The appointments store it as their contact and
// find the contact's appointments by it (through ContactNameKey).
QString ContactDisplayName(const TContactData& contact);
// A display name as appointments are matched by it: without the separators and blanks at
// its end. Appointments stored before the display name lost its separator before an empty
// place hold "Neumann, Hans, " for today's "Neumann, Hans", and still belong to it.
QString ContactNameKey(const QString& name);
// The parts that hold more than blanks, joined by the separator: a text that is only shown
// has no separator for an empty part ("Neumann, Hans" for a contact without a place).
QString JoinShownParts(const QStringList& parts, const QString& separator);
// The display name as shown (titles, legends, questions, print): its parts without the
// empty ones.
QString ContactShownName(const TContactData& contact);
// "ID 000012 - Firma" or "ID 000012 - Last First" (the parts as stored, each only when
// its trimmed form is not empty; the company trimmed): how the documents area names a
// contact, in its folder list and in the contact's Word document.
QString ContactEntry(const QString& id, const QString& company, const QString& lastName,
                     const QString& firstName);
// Contact list rows: IDNr, display name, Firma, LastName, FirstName, "PLZ Place",
// Street, first phone, Category, Priority, "x" when active. Empty category = all.
QList<QStringList> ContactListRows(const QString& category);
// Each contact in file order, plain, with only the fields the contact lists show read
// (DecodeContactListFields: ID, Activ, Category, Priority, Firma, names, Street, PLZ,
// Place, first phone); every other text is empty. One locked pass over the file. A
// record whose shape shows damage (ContactRecordDamaged) is left out and counted.
void ScanContactListFields(const std::function<void(const TContactData& contact)>& visit);
// How many records the last ScanContactListFields left out as damaged.
int DamagedContactCount();
// "n Kontakte konnten nicht gelesen werden." ("1 Kontakt konnte ..." for one).
QString DamagedContactsNotice(int count);
bool SeekContact(QIODevice& stream, const QString& id);
void SaveContact(const QString& id);
void SaveContactRecord(const TContactData& contact, const QString& id);
// False when the file could not be opened or read (no message); *found tells whether
// the record was there (CurrentContact is unchanged when it was not).
bool LoadContact(const QString& id, bool* found = nullptr);
// The contact of an ID, plain, into a local value; no global is touched. Throws the
// record layer's errors.
std::optional<TContactData> FindContact(const QString& id);
bool DeleteContact(const QString& id);
// What a contact's removal makes of another data file's whole content: its new content,
// or nullopt when it stays as it is. The groups file's format belongs to the contacts part,
// which hands its rule in.
using TContentEdit = std::function<std::optional<QByteArray>(const QByteArray& content)>;
// The contact with its photo entry, its contact log and, through groupsEdit, its member
// lines in the groups file, in one step that a crash cannot split: either all stay or all
// go (FolderJournal.h). False, and nothing touched, when the contact is not there; a
// failure before the step changes nothing.
bool DeleteContactWithData(const QString& id, const TContentEdit& groupsEdit = {});
// What a save of the contact editor does with the contact's photo: its entry replaced by
// one of the link and the picture, or removed.
struct TPhotoChange {
  bool Remove = false;
  QString Link;
  QImage Picture;
};
// The contact's record (in place, or appended) and its photo change in one step that a
// crash cannot split (FolderJournal.h): the new photo never stands beside the old record.
// The entry goes under the record's number; the other entries stay byte for byte. Throws
// the record layer's errors; a failure before the step changes nothing, a photo store
// that cannot be read among them.
void SaveContactWithPhoto(const TContactData& contact, const TPhotoChange& photo);
QList<TContactData> ReadContacts(); // plain
// The number of whole contact records in the file now (no lock, no decoding): what
// ReadContacts would list unless the file changes meanwhile.
int ContactRecordCount();

// --- Photos ("Marlevio.pcs") ---

// Replaces the entries of photo.IDNr by one of photo (its ID and link) and the picture
// (JPEG, quality 90), placed last.
void SavePhotoEntry(const TPhotoData& photo, const QImage& picture);
// Replaces the contact's entries by one from CurrentContact.IDNr, CurrentPhoto.Link and
// the picture, placed last (SavePhotoEntry with the buffers).
void SavePhoto(const QString& id, const QImage& picture);
struct TStoredPhoto {
  TPhotoData Photo;
  QImage Picture;
};
// The first entry of the contact, its picture decoded; nullopt without one.
std::optional<TStoredPhoto> FindPhoto(const QString& id);
// Fills picture and CurrentPhoto from the first entry of the contact; without one the
// placeholder picture and an empty link, and false.
bool LoadPhoto(const QString& id, QImage& picture);
// The picture shown for a contact without a photo.
QImage PlaceholderPhoto();
int DeletePhoto(const QString& id); // entries removed
// The IDs of the store's entries in file order, as the photo routines find them (only
// the entries' starts are read where the store is sound).
QStringList PhotoEntryIDs();

// --- Contact logs ("<six-digit contact ID>.met") ---

// Six digits; nothing else ever becomes part of a file name.
bool IsValidContactID(const QString& id);
bool SeekMeet(QIODevice& stream); // key from CurrentMeet
// The entry under its date and time key, in place when the key is there, else appended;
// the file is created by the first.
void SaveMeetRecord(const QString& contactId, const TMeetData& entry);
void SaveMeet(const QString& contactId); // CurrentMeet, as SaveMeetRecord
bool LoadMeet(const QString& contactId); // the entry of CurrentMeet's key into it
// The entry of the date and time key removed; false when it was not there.
bool DeleteMeetEntry(const QString& contactId, const QString& date, const QString& time);
bool DeleteMeet(const QString& contactId); // the key of CurrentMeet
bool DeleteMeetFile(const QString& contactId);
// Rows: Date, Time, Typ, Way, User, Note, in file order; none without a file.
QList<QStringList> MeetListRows(const QString& contactId);
// The entries are keyed by date and time. A new entry is refused (false, nothing
// written) when the file holds one with that key; the file is created by the first.
bool AddMeet(const QString& contactId, const TMeetData& entry);
enum class TMeetChange { Changed, Gone, KeyTaken };
// Writes the entry over the record of the old key, in place, also with a new date or
// time; refused when another entry holds the new key, or when the old one is gone.
TMeetChange ChangeMeet(const QString& contactId, const QString& oldDate, const QString& oldTime,
                       const TMeetData& entry);
// The entry of a key, into a local value.
std::optional<TMeetData> FindMeet(const QString& contactId, const QString& date, const QString& time);
// Removes the contact's log file only while it holds no record (another process may
// have appended one); true when it was removed.
bool DeleteMeetFileIfEmpty(const QString& contactId);

// --- Tasks ("Marlevio.tas") ---

QString NewTaskID();
// Rows: TaskID, Description, "Priority#Complete", TaskDate, CloseDate.
QList<QStringList> TaskListRows(const QString& priority, bool hideClosed);
bool SeekTask(QIODevice& stream, const QString& id);
// The record under the key id, in place when the key is there, else appended.
void SaveTaskRecord(const TTaskData& record, const QString& id);
void SaveTask(const QString& id); // CurrentTask, as SaveTaskRecord
std::optional<TTaskData> FindTask(const QString& id);
bool LoadTask(const QString& id); // fills CurrentTask when found
bool DeleteTask(const QString& id);
QList<TTaskData> ReadTasks();

// --- Own data ("Marlevio.adm") ---

// The whole file of the record passed in, atomically.
void SaveOwnDataRecord(const TOwnData& data);
// The stored record, plain; nullopt without a file.
std::optional<TOwnData> ReadOwnData();
void SaveOwnData();  // OwnData, as SaveOwnDataRecord
bool LoadOwnData();  // into OwnData; false without a file: every field but FaxLogo emptied

// =======================================================================================
// Contact routines of the main window and the contact editor (painting ones live in
// ContactCardUnit; DialPhoneNumber in KVT_Utils).

// Line feeds become blanks, carriage returns vanish.
QString SingleLineText(const QString& text);
// The lines of a stored text that may hold line breaks (a street imported from a vCard):
// CR LF, LF and a lone CR each end a line. An empty text is one empty line.
QStringList TextLines(const QString& text);
// True when the text reads as a date ("dd.mm.yyyy", leniently).
bool IsValidDate(const QString& text);
// A birth date as typed or stored, a two-digit year on the latest such day not after
// today ("1.2.70" is 1970).
bool TryStrToBirthDate(const QString& text, QDate& date);
// True when the text reads as a birth date and that day is not after today.
bool IsValidBirthDate(const QString& text);
// The day a birthday falls on in a year: 29 February counts on 28 February in years
// without that day.
QDate BirthdayInYear(const QDate& birth, int year);
// Whole years from birth to today as the calendar counts them (the new age on the
// birthday itself); a date after today counts the years up to it.
int CalendarAge(const QDate& birth, const QDate& today);
// True when some contact (inactive ones too) has birthday today.
bool HasBirthdayToday(const QDate& today);
bool HasBirthdayToday(); // today by the clock service
// The age as text, "(n Jahre)" with parentheses; empty text when dateText is no birth
// date (read as TryStrToBirthDate does).
QString AgeText(const QString& dateText, bool withParens, const QDate& today);
QString AgeText(const QString& dateText, bool withParens);
// The map search address; the query is percent-encoded as a whole.
extern QString MapServiceUrl;
// The name of the map service, shown in the map window's caption and the tool button's hint.
extern QString MapServiceName;
QString MapQueryUrl(const QString& place, const QString& street);
// --- end of the contact routines ---
