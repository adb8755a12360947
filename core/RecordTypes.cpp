/*
 * Translates the record structs to and from fixed-size byte images, fits their texts to what those
 * images can hold, and checks a contact's bytes for damage. Each job is a small visitor with the
 * methods Str, Bool, Int and Memo. The Fields overload of a record hands it every field with its
 * place, and the visitor decides what happens there. The public functions mostly just pick the
 * record type and the visitor. Buffers must hold T::Size bytes, since nothing here checks their
 * length.
 */
#include "RecordTypes.h"

#include "RecordFields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

// Each record is listed once as its fields with offset and capacity; the same list
// drives encoding and decoding, so the two cannot drift apart.
namespace {

struct TWriter {
  char* Out;
  void Str(int offset, int capacity, const QString& s) { PutShortString(Out + offset, capacity, s); }
  void Bool(int offset, const bool& b) { PutBool(Out + offset, b); }
  void Int(int offset, const std::int32_t& v) { PutInt32(Out + offset, v); }
  void Memo(int offset, int size, const QString& s) { PutMemo(Out + offset, size, s); }
};

struct TReader {
  const char* In;
  void Str(int offset, int capacity, QString& s) { s = GetShortString(In + offset, capacity); }
  void Bool(int offset, bool& b) { b = GetBool(In + offset); }
  void Int(int offset, std::int32_t& v) { v = GetInt32(In + offset); }
  void Memo(int offset, int size, QString& s) { s = GetMemo(In + offset, size); }
};

// Reads only the fields whose address is among Wanted; the others keep their value.
template <std::size_t N>
struct TSomeFieldsReader {
  TReader All;
  // Addresses inside the very record that is passed to Fields; pointers into a copy of it would
  // match nothing.
  std::array<const void*, N> Wanted;
  bool Wants(const void* field) const { return std::find(Wanted.begin(), Wanted.end(), field) != Wanted.end(); }
  void Str(int offset, int capacity, QString& s) { if (Wants(&s)) All.Str(offset, capacity, s); }
  void Bool(int offset, bool& b) { if (Wants(&b)) All.Bool(offset, b); }
  void Int(int offset, std::int32_t& v) { if (Wants(&v)) All.Int(offset, v); }
  void Memo(int offset, int size, QString& s) { if (Wants(&s)) All.Memo(offset, size, s); }
};

// Fits each text and cuts it where the encoding would: the record then equals what
// decoding its bytes gives.
struct TFitter {
  TWin1252Fit& Fit;
  // Compared by address in Str only, so it can exempt a string field but not a memo; null exempts
  // none.
  const QString* Skip = nullptr;
  void Str(int, int capacity, QString& s)
  {
    // The cut comes after the fit because a fitted character takes one byte in the code page, so
    // left() then counts the same units as the capacity.
    if (&s != Skip)
      s = FitToWin1252(s, &Fit).left(capacity);
  }
  void Bool(int, bool&) {}
  void Int(int, std::int32_t&) {}
  void Memo(int, int size, QString& s)
  {
    // One byte of the memo is reserved for its terminating zero: a size of 1024 leaves 1023
    // characters.
    s = FitToWin1252(s, &Fit).left(size - 1);
    // A memo has no length byte and ends at its first zero, so text behind an embedded zero would
    // be lost on reading and is dropped here already.
    const qsizetype zero = s.indexOf(QChar(0));
    if (zero >= 0)
      s.truncate(zero);
  }
};

// The unnamed pointer only selects the overload and is null at the calls, so it must not be
// dereferenced. R is deduced as const for writing and as mutable for reading. A string takes
// capacity + 1 bytes because of its length byte: Termin_Time at 18 takes 6, which puts Period at
// 24.
template <class V, class R>
void Fields(V& v, R& r, TTermData*)
{
  v.Str(0, 6, r.Termin_ID);
  v.Str(7, 10, r.Termin_Date);
  v.Str(18, 5, r.Termin_Time);
  v.Int(24, r.Period);
  v.Str(28, 200, r.Contact);
  v.Str(229, 255, r.Description);
  v.Bool(485, r.Stamp);
  v.Bool(486, r.Remind);
  v.Str(487, 10, r.Remind_Date);
  v.Str(498, 5, r.Remind_Time);
}

template <class V, class R>
void Fields(V& v, R& r, TContactData*)
{
  v.Str(0, 6, r.IDNr);
  v.Bool(7, r.Activ);
  v.Str(8, 60, r.Category);
  v.Str(69, 60, r.Priority);
  v.Str(130, 100, r.Firma);
  v.Str(231, 10, r.Salut);
  v.Str(242, 30, r.Title);
  v.Str(273, 60, r.Salutation);
  v.Str(334, 60, r.FirstName);
  v.Str(395, 60, r.LastName);
  v.Str(456, 60, r.Street);
  v.Str(517, 10, r.PLZ);
  v.Str(528, 60, r.Place);
  v.Str(589, 60, r.State);
  v.Str(650, 60, r.Country);
  v.Str(711, 10, r.BirthDate);
  v.Str(722, 60, r.BirthName);
  v.Str(783, 60, r.MariStat);
  v.Str(844, 60, r.National);
  v.Str(905, 60, r.Confession);
  v.Str(966, 60, r.Job);
  // The stride of 31 is the length byte plus 30 characters; five names end at 1027 + 155 = 1182,
  // where the numbers start.
  for (int i = 0; i < 5; ++i)
    v.Str(1027 + 31 * i, 30, r.TelNames[i]);
  for (int i = 0; i < 5; ++i)
    v.Str(1182 + 31 * i, 30, r.TelNumbers[i]);
  v.Str(1337, 60, r.EMail);
  v.Str(1398, 100, r.Website);
  v.Str(1499, 120, r.BankHolder);
  v.Str(1620, 100, r.BankName);
  v.Str(1721, 30, r.BankCode);
  v.Str(1752, 30, r.BankNumber);
  v.Str(1783, 30, r.BankIBAN);
  v.Str(1814, 30, r.BankBIC);
  // The size given for a memo is its whole room, without an extra length byte: 1845 + 1024 = 2869,
  // the start of SelfDef.
  v.Memo(1845, TContactData::MemoSize, r.Description);
  for (int i = 0; i < 5; ++i)
    v.Str(2869 + 61 * i, 60, r.SelfDef[i]);
  v.Str(3174, 10, r.Create);
  v.Str(3185, 10, r.Update);
}

template <class V, class R>
void Fields(V& v, R& r, TPhotoData*)
{
  v.Str(0, 6, r.IDNr);
  v.Str(7, 255, r.Link);
}

template <class V, class R>
void Fields(V& v, R& r, TMeetData*)
{
  v.Str(0, 10, r.Date);
  v.Str(11, 5, r.Time);
  v.Str(17, 30, r.Typ);
  v.Str(48, 10, r.Way);
  v.Str(59, 60, r.User);
  v.Str(120, 100, r.Note);
}

template <class V, class R>
void Fields(V& v, R& r, TTaskData*)
{
  v.Str(0, 6, r.TaskID);
  v.Str(7, 255, r.Description);
  v.Str(263, 25, r.Priority);
  v.Str(289, 5, r.Complete);
  v.Str(295, 10, r.TaskDate);
  v.Str(306, 10, r.CloseDate);
}

// The places follow each other without gaps, so changing one capacity moves all later offsets and
// Size; the last field ends at 1720 + 61 = 1781.
template <class V, class R>
void Fields(V& v, R& r, TOwnData*)
{
  v.Str(0, 100, r.Firma);
  v.Str(101, 100, r.Name);
  v.Str(202, 100, r.Street);
  v.Str(303, 100, r.Place);
  v.Str(404, 30, r.Phone);
  v.Str(435, 30, r.Fax);
  v.Str(466, 60, r.Mail);
  v.Str(527, 100, r.Web);
  v.Str(628, 255, r.Logo);
  v.Str(884, 255, r.FaxLogo);
  v.Str(1140, 100, r.BankName);
  v.Str(1241, 30, r.BankCode);
  v.Str(1272, 30, r.BankNumber);
  v.Str(1303, 30, r.BankIBAN);
  v.Str(1334, 30, r.BankBIC);
  v.Str(1365, 30, r.UStIdNr);
  v.Str(1396, 100, r.From);
  v.Str(1497, 100, r.FromName);
  v.Str(1598, 60, r.Host);
  v.Str(1659, 60, r.User);
  v.Str(1720, 60, r.Password);
}

// The text fields' places and capacities, gathered from a record's description: a record
// whose bytes cannot have been written by an encoder has a length byte beyond its field's
// capacity.
struct TRecordTextPlaces {
  std::vector<std::pair<int, int>> Places;
  void Str(int offset, int capacity, const QString&) { Places.emplace_back(offset, capacity); }
  void Bool(int, const bool&) {}
  void Int(int, const std::int32_t&) {}
  void Memo(int, int, const QString&) {}
};

template <class T>
void Encode(const T& r, char* out)
{
  // Clears what the buffer held before, so that no old bytes remain behind a short text.
  std::memset(out, 0, T::Size);
  TWriter w{out};
  Fields(w, r, static_cast<T*>(nullptr));
}

template <class T>
void Decode(const char* in, T& r)
{
  TReader rd{in};
  Fields(rd, r, static_cast<T*>(nullptr));
}

} // namespace

void EncodeRecord(const TTermData& r, char* out) { Encode(r, out); }
void DecodeRecord(const char* in, TTermData& r) { Decode(in, r); }
void EncodeRecord(const TContactData& r, char* out) { Encode(r, out); }
void DecodeRecord(const char* in, TContactData& r) { Decode(in, r); }

void DecodeContactListFields(const char* in, TContactData& r)
{
  // The 11 must match the number of addresses: a longer list does not compile, but a shorter one
  // does and leaves null entries that match no field.
  TSomeFieldsReader<11> rd{{in},
                           {&r.IDNr, &r.Activ, &r.Category, &r.Priority, &r.Firma, &r.FirstName,
                            &r.LastName, &r.Street, &r.PLZ, &r.Place, &r.TelNumbers[0]}};
  Fields(rd, r, static_cast<TContactData*>(nullptr));
}
bool ContactRecordDamaged(const char* in)
{
  // Gathered once: the list's pass checks every record of the file.
  static const std::vector<std::pair<int, int>> places = [] {
    TRecordTextPlaces texts;
    // An empty record is enough, because only offsets and capacities are collected and the values
    // are ignored.
    const TContactData shape;
    Fields(texts, shape, static_cast<TContactData*>(nullptr));
    return texts.Places;
  }();
  // A length equal to the capacity is still valid: for the ID, 6 passes and 7 is damaged. Without
  // the unsigned cast, a byte of 200 would be negative where char is signed and would pass. The
  // memo has no length byte and is not checked.
  for (const auto& [offset, capacity] : places)
    if (static_cast<unsigned char>(in[offset]) > capacity)
      return true;
  // Relies on the loop above, which has already limited this length to 6, so the digit check stays
  // inside the field.
  const int idLength = static_cast<unsigned char>(in[0]);
  // A record of zero bytes ends here: its lengths all pass, but it has no ID.
  if (idLength == 0)
    return true;
  // The text starts behind the length byte, hence 1 to idLength inclusive: 3 '0' '4' '2' passes, 3
  // '0' 'x' '2' is damaged.
  for (int i = 1; i <= idLength; ++i)
    if (in[i] < '0' || in[i] > '9')
      return true;
  return false;
}
void EncodeRecord(const TPhotoData& r, char* out) { Encode(r, out); }
void DecodeRecord(const char* in, TPhotoData& r) { Decode(in, r); }
void EncodeRecord(const TMeetData& r, char* out) { Encode(r, out); }
void DecodeRecord(const char* in, TMeetData& r) { Decode(in, r); }
void EncodeRecord(const TTaskData& r, char* out) { Encode(r, out); }
void DecodeRecord(const char* in, TTaskData& r) { Decode(in, r); }
void EncodeRecord(const TOwnData& r, char* out) { Encode(r, out); }
void DecodeRecord(const char* in, TOwnData& r) { Decode(in, r); }

namespace {

// Changes r in place; skip must point to a field of this same r.
template <class T>
void Fit(T& r, TWin1252Fit& fit, const QString* skip = nullptr)
{
  TFitter fitter{fit, skip};
  Fields(fitter, r, static_cast<T*>(nullptr));
}

} // namespace

void FitRecordTexts(TTermData& r, TWin1252Fit& fit) { Fit(r, fit); }
void FitRecordTexts(TContactData& r, TWin1252Fit& fit) { Fit(r, fit); }
void FitRecordTexts(TPhotoData& r, TWin1252Fit& fit) { Fit(r, fit); }
void FitRecordTexts(TMeetData& r, TWin1252Fit& fit) { Fit(r, fit); }
void FitRecordTexts(TTaskData& r, TWin1252Fit& fit) { Fit(r, fit); }
// The skipped password is not cut either, so in memory it may be longer than the 60 characters of
// its field.
void FitRecordTexts(TOwnData& r, TWin1252Fit& fit) { Fit(r, fit, &r.Password); }
