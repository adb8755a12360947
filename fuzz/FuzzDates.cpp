// The lenient readers of dates, times and numbers that every date field and text input
// goes through. What they accept must be a valid value that reads back the same from its
// strict text; the throwing forms must agree with the trying forms.

#include "FuzzSupport.h"

#include "Errors.h"
#include "GermanFormats.h"

#include <QString>

namespace {

void Check(const QByteArray& input)
{
  const QString text = QString::fromUtf8(input);

  QDate date;
  const bool isDate = TryStrToDate(text, date);
  FUZZ_CHECK_EQ(IsValidDateText(text), isDate);
  if (isDate) {
    FUZZ_CHECK(date.isValid());
    QDate back;
    FUZZ_CHECK(TryStrToDate(DateToStr(date), back) && back == date);
    FUZZ_CHECK_EQ(StrToDate(text), date);
  } else {
    bool threw = false;
    try {
      (void)StrToDate(text);
    } catch (const EConvertError& e) {
      threw = !e.Message().isEmpty();
    }
    FUZZ_CHECK(threw);
  }

  QTime time;
  if (TryStrToTime(text, time)) {
    FUZZ_CHECK(time.isValid());
    QTime back;
    FUZZ_CHECK(TryStrToTime(TimeToStr(time), back));
    FUZZ_CHECK_EQ(back, QTime(time.hour(), time.minute()));
    int minutes = -1;
    FUZZ_CHECK(TryStrToMinutes(text, minutes) && minutes == time.hour() * 60 + time.minute());
    FUZZ_CHECK_EQ(MinutesToStr(minutes), TimeToStr(time));
  }

  QDateTime dateTime;
  if (TryStrToDateTime(text, dateTime)) {
    FUZZ_CHECK(dateTime.isValid());
    QDateTime back;
    FUZZ_CHECK(TryStrToDateTime(DateTimeToStr(dateTime), back));
    FUZZ_CHECK_EQ(back.date(), dateTime.date());
  }

  int value = 0;
  if (TryStrToInt(text, value)) {
    int back = 0;
    FUZZ_CHECK(TryStrToInt(QString::number(value), back) && back == value);
    FUZZ_CHECK_EQ(StrToInt(text), value);
  }

  // The formatters take anything the readers give and any day at all.
  (void)LongDateToStr(date);
  (void)FormatDateTime(text.left(64), QDateTime(date, time));
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
