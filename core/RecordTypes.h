#pragma once

// The records of the data files as plain C++ values, and their exact byte images.
// In memory every text is plain (unscrambled); Encode/Decode only translate between the
// value and the packed bytes of the file. Scrambling is the record layer's business.

#include "Errors.h"
#include "Win1252.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>

// One appointment of "Marlevio.ter" (no header).
struct TTermData {
  static constexpr int Size = 504;
  QString Termin_ID;    // string[6]   @0
  QString Termin_Date;  // string[10]  @7   "dd.mm.yyyy"
  QString Termin_Time;  // string[5]   @18  "hh:nn"
  std::int32_t Period = 0; //          @24  minutes
  QString Contact;      // string[200] @28
  QString Description;  // string[255] @229 may hold CR LF
  bool Stamp = false;   //             @485 done
  bool Remind = false;  //             @486
  QString Remind_Date;  // string[10]  @487
  QString Remind_Time;  // string[5]   @498
  bool operator==(const TTermData&) const = default;
};

// The start-up password header of "Marlevio.con", before its contacts.
constexpr int PasswordHeaderSize = 21;

// One contact of "Marlevio.con" (behind the 21-byte password header).
struct TContactData {
  static constexpr int Size = 3196;
  static constexpr int MemoSize = 1024;
  QString IDNr;        // string[6]   @0 plain
  bool Activ = false;  //             @7 plain
  QString Category;    // string[60]  @8
  QString Priority;    // string[60]  @69
  QString Firma;       // string[100] @130
  QString Salut;       // string[10]  @231
  QString Title;       // string[30]  @242
  QString Salutation;  // string[60]  @273
  QString FirstName;   // string[60]  @334
  QString LastName;    // string[60]  @395
  QString Street;      // string[60]  @456
  QString PLZ;         // string[10]  @517
  QString Place;       // string[60]  @528
  QString State;       // string[60]  @589
  QString Country;     // string[60]  @650
  QString BirthDate;   // string[10]  @711
  QString BirthName;   // string[60]  @722
  QString MariStat;    // string[60]  @783
  QString National;    // string[60]  @844
  QString Confession;  // string[60]  @905
  QString Job;         // string[60]  @966
  std::array<QString, 5> TelNames;   // string[30] @1027 + 31 i
  std::array<QString, 5> TelNumbers; // string[30] @1182 + 31 i
  QString EMail;       // string[60]  @1337
  QString Website;     // string[100] @1398
  QString BankHolder;  // string[120] @1499
  QString BankName;    // string[100] @1620
  QString BankCode;    // string[30]  @1721
  QString BankNumber;  // string[30]  @1752
  QString BankIBAN;    // string[30]  @1783
  QString BankBIC;     // string[30]  @1814
  QString Description; // memo 1024   @1845 plain, zero-terminated
  std::array<QString, 5> SelfDef;    // string[60] @2869 + 61 i
  QString Create;      // string[10]  @3174
  QString Update;      // string[10]  @3185
  bool operator==(const TContactData&) const = default;
};

// The key and source path of a contact photo in "Marlevio.pcs".
struct TPhotoData {
  static constexpr int Size = 263;
  QString IDNr; // string[6]   @0 plain
  QString Link; // string[255] @7 scrambled in the file
  bool operator==(const TPhotoData&) const = default;
};

// One contact-log entry of "<contact ID>.met".
struct TMeetData {
  static constexpr int Size = 221;
  QString Date; // string[10]  @0   key, first part
  QString Time; // string[5]   @11  key, second part
  QString Typ;  // string[30]  @17
  QString Way;  // string[10]  @48  "Eingang", "Ausgang", "Unbekannt"
  QString User; // string[60]  @59
  QString Note; // string[100] @120
  bool operator==(const TMeetData&) const = default;
};

// One task of "Marlevio.tas".
struct TTaskData {
  static constexpr int Size = 317;
  QString TaskID;      // string[6]   @0
  QString Description; // string[255] @7
  QString Priority;    // string[25]  @263 "Normal", "Dringend"
  QString Complete;    // string[5]   @289 "0 %" ... "100 %"
  QString TaskDate;    // string[10]  @295
  QString CloseDate;   // string[10]  @306 empty while open
  bool operator==(const TTaskData&) const = default;
};

// The owner's data, the single record of "Marlevio.adm".
struct TOwnData {
  static constexpr int Size = 1781;
  QString Firma;      // string[100] @0
  QString Name;       // string[100] @101
  QString Street;     // string[100] @202
  QString Place;      // string[100] @303
  QString Phone;      // string[30]  @404
  QString Fax;        // string[30]  @435
  QString Mail;       // string[60]  @466
  QString Web;        // string[100] @527
  QString Logo;       // string[255] @628
  QString FaxLogo;    // string[255] @884 stored plain
  QString BankName;   // string[100] @1140
  QString BankCode;   // string[30]  @1241
  QString BankNumber; // string[30]  @1272
  QString BankIBAN;   // string[30]  @1303
  QString BankBIC;    // string[30]  @1334
  QString UStIdNr;    // string[30]  @1365
  QString From;       // string[100] @1396
  QString FromName;   // string[100] @1497
  QString Host;       // string[60]  @1598
  QString User;       // string[60]  @1659
  QString Password;   // string[60]  @1720
  bool operator==(const TOwnData&) const = default;
};

// Byte images: Encode writes exactly T::Size bytes (zero-filled beyond each text),
// Decode reads T::Size bytes. Neither scrambles.
void EncodeRecord(const TTermData& r, char* out);
void DecodeRecord(const char* in, TTermData& r);
void EncodeRecord(const TContactData& r, char* out);
void DecodeRecord(const char* in, TContactData& r);
// Only what the contact lists show: IDNr, Activ, Category, Priority, Firma, FirstName,
// LastName, Street, PLZ, Place and the first phone number; the other fields keep their
// value. A list of thousands reads the file for these eleven of some fifty fields.
void DecodeContactListFields(const char* in, TContactData& r);
// True when the record's shape shows it is no contact: a length byte beyond its field's
// capacity, or an ID that is not a number.
bool ContactRecordDamaged(const char* in);
void EncodeRecord(const TPhotoData& r, char* out);
void DecodeRecord(const char* in, TPhotoData& r);
void EncodeRecord(const TMeetData& r, char* out);
void DecodeRecord(const char* in, TMeetData& r);
void EncodeRecord(const TTaskData& r, char* out);
void DecodeRecord(const char* in, TTaskData& r);
void EncodeRecord(const TOwnData& r, char* out);
void DecodeRecord(const char* in, TOwnData& r);

// Every text of the record as the file will hold it: fitted into the code page (the
// nearest letters, FitToWin1252) and cut to its field, so that what a view shows from the
// record after a save is what a later read gives back. What changed is added to fit, so
// that one notice covers a save of several records. The own data's mail password is
// left as typed: its change is never named in a notice (its dialog keeps it apart).
void FitRecordTexts(TTermData& r, TWin1252Fit& fit);
void FitRecordTexts(TContactData& r, TWin1252Fit& fit);
void FitRecordTexts(TPhotoData& r, TWin1252Fit& fit);
void FitRecordTexts(TMeetData& r, TWin1252Fit& fit);
void FitRecordTexts(TTaskData& r, TWin1252Fit& fit);
void FitRecordTexts(TOwnData& r, TWin1252Fit& fit);

template <class T>
QByteArray EncodeRecord(const T& r)
{
  QByteArray bytes(T::Size, '\0');
  EncodeRecord(r, bytes.data());
  return bytes;
}

template <class T>
T DecodeRecord(const QByteArray& bytes)
{
  T r;
  if (bytes.size() >= T::Size)
    DecodeRecord(bytes.constData(), r);
  return r;
}

// One record from a device at its position; false at the end of the data or when only
// part of a record is left (a damaged tail), which is then not taken as a record.
template <class T>
bool ReadRecord(QIODevice& device, T& r)
{
  QByteArray bytes(T::Size, '\0');
  if (device.read(bytes.data(), T::Size) != T::Size)
    return false;
  DecodeRecord(bytes.constData(), r);
  return true;
}

// One record at the device's position; a short or failed write is EWriteError.
template <class T>
void WriteRecord(QIODevice& device, const T& r)
{
  const QByteArray bytes = EncodeRecord(r);
  if (device.write(bytes) != T::Size)
    throw EWriteError();
}
