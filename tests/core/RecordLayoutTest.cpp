// The byte images of every record type against fixtures built here from an offset table,
// independently of the code's own field list, so a layout fault cannot hide by being
// symmetric between writer and reader.
#include "RecordTypes.h"

#include "Win1252.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// One length-prefixed text slot in a fixture. Offset points at the length byte, so the text starts
// at Offset + 1 and the slot takes Capacity + 1 bytes: {0, 6} fills 0 to 6 and the next field
// starts at 7.
struct TStr {
  int Offset;
  int Capacity;
  QString Text;
};

// Length byte, Windows-1252 text cut to the capacity, zeros behind.
QByteArray Fixture(int size, std::initializer_list<TStr> strings,
                   std::initializer_list<std::pair<int, unsigned char>> bytes = {})
{
  // Whatever the tables leave out stays zero, so the encoder must also write zeros in unused text
  // space and unset fields to match.
  QByteArray f(size, '\0');
  for (const TStr& s : strings) {
    // The cut comes after the conversion, so Capacity counts encoded bytes, not UTF-16 units.
    // Capacities must not exceed 255, or the size would not fit the length byte.
    const QByteArray text = ToWin1252(s.Text).left(s.Capacity);
    f[s.Offset] = char(text.size());
    for (int i = 0; i < text.size(); ++i)
      f[s.Offset + 1 + i] = text[i];
  }
  // Raw bytes go in last and would overwrite any text at the same offset. They cover numbers and
  // flags, which have no length byte.
  for (const auto& [offset, value] : bytes)
    f[offset] = char(value);
  return f;
}

QString Repeat(QChar c, int n)
{
  return QString(n, c);
}

// Checks writer and reader separately against one fixture: record must encode to it, and it must
// decode to readBack. The two records differ only where encoding loses something, such as text
// beyond a field's capacity.
template <class T>
void ExpectLayout(const T& record, const T& readBack, const QByteArray& fixture)
{
  // Both size checks are fatal because the loop below indexes the two arrays up to T::Size. They
  // end only this helper; the calling test carries on.
  ASSERT_EQ(fixture.size(), T::Size);
  const QByteArray encoded = EncodeRecord(record);
  ASSERT_EQ(encoded.size(), T::Size);
  for (int i = 0; i < T::Size; ++i)
    if (encoded[i] != fixture[i]) {
      // Only the first mismatch is reported, since one field of the wrong width shifts everything
      // behind it. The failure is not fatal, so the decoding check still runs.
      ADD_FAILURE() << "first difference at offset " << i;
      break;
    }
  EXPECT_EQ(DecodeRecord<T>(fixture), readBack);
}

} // namespace

TEST(RecordLayout, Appointment)
{
  TTermData t;
  t.Termin_ID = "000012";
  t.Termin_Date = "14.03.2016";
  t.Termin_Time = "09:30";
  t.Period = -2; // also checks the sign of the 32-bit field
  t.Contact = "Meier, Hans, Berlin";
  t.Description = QString::fromUtf8("Angebot „Büro“\r\nbesprechen – 5 €");
  t.Stamp = true;
  t.Remind = false;
  t.Remind_Date = "13.03.2016";
  t.Remind_Time = "18:05";
  // Period takes bytes 24 to 27, low byte first: -2 is 0xFFFFFFFE, hence FE FF FF FF. The flags
  // sit at 485 and 486, right behind Description (229 + 256 = 485).
  const QByteArray f = Fixture(504,
      {{0, 6, t.Termin_ID}, {7, 10, t.Termin_Date}, {18, 5, t.Termin_Time}, {28, 200, t.Contact},
       {229, 255, t.Description}, {487, 10, t.Remind_Date}, {498, 5, t.Remind_Time}},
      {{24, 0xFE}, {25, 0xFF}, {26, 0xFF}, {27, 0xFF}, {485, 1}, {486, 0}});
  ExpectLayout(t, t, f);
}

TEST(RecordLayout, AppointmentTextsAreCutToTheirCapacity)
{
  TTermData t;
  t.Contact = Repeat('c', 230);
  t.Description = Repeat(QChar(0x20AC), 300); // one byte each
  // The expected result of reading back: 230 characters shrink to 200, and 300 euro signs to 255.
  // Measured in UTF-8, at three bytes a sign, only 85 would fit.
  TTermData cut = t;
  cut.Contact = Repeat('c', 200);
  cut.Description = Repeat(QChar(0x20AC), 255);
  // Gets the uncut texts, because Fixture does its own cutting. Period and both flags are not
  // listed, so their defaults must encode as zeros.
  const QByteArray f = Fixture(504, {{0, 6, ""}, {7, 10, ""}, {18, 5, ""}, {28, 200, t.Contact},
                                     {229, 255, t.Description}, {487, 10, ""}, {498, 5, ""}});
  ExpectLayout(t, cut, f);
}

TEST(RecordLayout, Contact)
{
  TContactData c;
  c.IDNr = "000007";
  c.Activ = true;
  c.Category = "Kunde";
  c.Priority = "Hoch";
  c.Firma = QString::fromUtf8("Müller & Söhne GmbH");
  c.Salut = "Herr";
  c.Title = "Dr.";
  c.Salutation = "Sehr geehrter Herr Dr. Meier,";
  c.FirstName = "Hans";
  c.LastName = "Meier";
  c.Street = QString::fromUtf8("Lange Straße 5");
  c.PLZ = "61348";
  c.Place = "Bad Homburg";
  c.State = "Hessen";
  c.Country = "Deutschland";
  c.BirthDate = "01.02.1970";
  c.BirthName = "Schulz";
  c.MariStat = "verheiratet";
  c.National = "deutsch";
  c.Confession = "ev.";
  c.Job = "Ingenieur";
  // Each array element gets its own value, so swapped elements or a wrong stride between them show
  // up as a difference.
  for (int i = 0; i < 5; ++i) {
    c.TelNames[i] = QStringLiteral("Tel%1").arg(i + 1);
    c.TelNumbers[i] = QStringLiteral("0617%1-12345").arg(i);
    c.SelfDef[i] = QStringLiteral("Feld %1").arg(i + 1);
  }
  c.EMail = "hans@example.org";
  c.Website = "https://example.org";
  c.BankHolder = "Hans Meier";
  c.BankName = "Sparkasse";
  c.BankCode = "50050201";
  c.BankNumber = "1234567";
  c.BankIBAN = "DE02500502010001234567";
  c.BankBIC = "HELADEF1822";
  c.Description = QString::fromUtf8("Erste Zeile\r\nzweite Zeile – ü");
  c.Create = "01.01.2016";
  c.Update = "14.03.2016";
  // The table jumps from BankBIC, which ends at 1844, to SelfDef[0] at 2869. The 1024 bytes
  // between belong to the memo, filled in separately because it has no length byte.
  QByteArray f = Fixture(3196,
      {{0, 6, c.IDNr}, {8, 60, c.Category}, {69, 60, c.Priority}, {130, 100, c.Firma},
       {231, 10, c.Salut}, {242, 30, c.Title}, {273, 60, c.Salutation}, {334, 60, c.FirstName},
       {395, 60, c.LastName}, {456, 60, c.Street}, {517, 10, c.PLZ}, {528, 60, c.Place},
       {589, 60, c.State}, {650, 60, c.Country}, {711, 10, c.BirthDate}, {722, 60, c.BirthName},
       {783, 60, c.MariStat}, {844, 60, c.National}, {905, 60, c.Confession}, {966, 60, c.Job},
       {1027, 30, c.TelNames[0]}, {1058, 30, c.TelNames[1]}, {1089, 30, c.TelNames[2]},
       {1120, 30, c.TelNames[3]}, {1151, 30, c.TelNames[4]},
       {1182, 30, c.TelNumbers[0]}, {1213, 30, c.TelNumbers[1]}, {1244, 30, c.TelNumbers[2]},
       {1275, 30, c.TelNumbers[3]}, {1306, 30, c.TelNumbers[4]},
       {1337, 60, c.EMail}, {1398, 100, c.Website}, {1499, 120, c.BankHolder},
       {1620, 100, c.BankName}, {1721, 30, c.BankCode}, {1752, 30, c.BankNumber},
       {1783, 30, c.BankIBAN}, {1814, 30, c.BankBIC},
       {2869, 60, c.SelfDef[0]}, {2930, 60, c.SelfDef[1]}, {2991, 60, c.SelfDef[2]},
       {3052, 60, c.SelfDef[3]}, {3113, 60, c.SelfDef[4]},
       {3174, 10, c.Create}, {3185, 10, c.Update}},
      {{7, 1}});
  // The memo: plain bytes from 1845, ended by a zero.
  const QByteArray memo = ToWin1252(c.Description);
  // The closing zero needs no write of its own, since the fixture was zero-filled and this text is
  // far shorter than the memo.
  for (int i = 0; i < memo.size(); ++i)
    f[1845 + i] = memo[i];
  ExpectLayout(c, c, f);
}

TEST(RecordLayout, ContactMemoKeepsRoomForItsZero)
{
  TContactData c;
  c.Description = Repeat('m', 1500);
  // Of the 1500 characters 1023 survive: the last is at index 1022 and the zero at 1023. That is
  // byte 2868, the last one before SelfDef[0].
  const QByteArray bytes = EncodeRecord(c);
  EXPECT_EQ(bytes[1845 + 1022], 'm');
  EXPECT_EQ(bytes[1845 + 1023], '\0');
  EXPECT_EQ(DecodeRecord<TContactData>(bytes).Description.size(), 1023);
}

TEST(RecordLayout, PhotoMeetTask)
{
  TPhotoData p{"000003", "/home/anna/Bilder/portrait.jpg"};
  ExpectLayout(p, p, Fixture(263, {{0, 6, p.IDNr}, {7, 255, p.Link}}));

  TMeetData m{"14.03.2016", "09:30", "Telefonat", "Eingang", "Anna", QString::fromUtf8("Rückruf erbeten")};
  ExpectLayout(m, m, Fixture(221, {{0, 10, m.Date}, {11, 5, m.Time}, {17, 30, m.Typ},
                                   {48, 10, m.Way}, {59, 60, m.User}, {120, 100, m.Note}}));

  // The empty CloseDate must come out as a zero length byte followed by ten zeros, ending the
  // record at 306 + 11 = 317.
  TTaskData t{"000042", "Steuererklärung", "Dringend", "50 %", "31.05.2016", ""};
  ExpectLayout(t, t, Fixture(317, {{0, 6, t.TaskID}, {7, 255, t.Description}, {263, 25, t.Priority},
                                   {289, 5, t.Complete}, {295, 10, t.TaskDate}, {306, 10, t.CloseDate}}));
}

TEST(RecordLayout, OwnData)
{
  TOwnData d;
  // Numbering the fields through pointers gives them distinct texts, F1-Wert to F21-Wert, so two
  // exchanged fields of equal capacity cannot pass unnoticed.
  QString* fields[] = {&d.Firma, &d.Name, &d.Street, &d.Place, &d.Phone, &d.Fax, &d.Mail,
                       &d.Web, &d.Logo, &d.FaxLogo, &d.BankName, &d.BankCode, &d.BankNumber,
                       &d.BankIBAN, &d.BankBIC, &d.UStIdNr, &d.From, &d.FromName, &d.Host,
                       &d.User, &d.Password};
  int n = 0;
  for (QString* f : fields)
    *f = QStringLiteral("F%1-Wert").arg(++n);
  const QByteArray fx = Fixture(1781,
      {{0, 100, d.Firma}, {101, 100, d.Name}, {202, 100, d.Street}, {303, 100, d.Place},
       {404, 30, d.Phone}, {435, 30, d.Fax}, {466, 60, d.Mail}, {527, 100, d.Web},
       {628, 255, d.Logo}, {884, 255, d.FaxLogo}, {1140, 100, d.BankName}, {1241, 30, d.BankCode},
       {1272, 30, d.BankNumber}, {1303, 30, d.BankIBAN}, {1334, 30, d.BankBIC},
       {1365, 30, d.UStIdNr}, {1396, 100, d.From}, {1497, 100, d.FromName}, {1598, 60, d.Host},
       {1659, 60, d.User}, {1720, 60, d.Password}});
  ExpectLayout(d, d, fx);
}

TEST(RecordLayout, DamagedLengthByteNeverReadsPastItsField)
{
  // Filling with 'x' rather than zeros makes an overrun visible: a reader trusting the length
  // would return 200 characters instead of the six in bytes 1 to 6.
  QByteArray f(504, 'x');
  f[0] = char(200); // a string[6] claiming 200 characters
  EXPECT_EQ(DecodeRecord<TTermData>(f).Termin_ID, QStringLiteral("xxxxxx"));
}

TEST(RecordLayout, DeviceReadersStopAtADamagedTailAndWritersReportFailure)
{
  TMeetData entry;
  entry.Time = "09:30";
  // One whole 221-byte record, then 100 bytes that are too few for another. The first read must
  // succeed and the second return false instead of delivering a partial record.
  QByteArray data = EncodeRecord(entry) + QByteArray(100, 'x');
  QBuffer in(&data);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  TMeetData m;
  EXPECT_TRUE(ReadRecord(in, m));
  EXPECT_EQ(m.Time, QStringLiteral("09:30"));
  EXPECT_FALSE(ReadRecord(in, m));

  // A device opened only for reading refuses the write, which must surface as EWriteError rather
  // than be lost silently.
  QBuffer readOnly(&data);
  ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
  EXPECT_THROW(WriteRecord(readOnly, m), EWriteError);
}
