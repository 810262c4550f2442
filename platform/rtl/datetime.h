#pragma once
#include <functional>
#include <string>

namespace rtl {

// Days since 1899-12-30; the fraction is the time of day. 0 means "not set" where callers say so.
using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);

struct DateParts {
    int year, month, day;
};
struct TimeParts {
    int hour, minute, second, msec;
};
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);
int DayOfWeek(TDateTime value); // 1 = Sunday .. 7 = Saturday

// Whole days and milliseconds of a value, rounded to the millisecond as the run-time does.
long long DateTimeToMSecs(TDateTime value);
TDateTime MSecsToDateTime(long long msecs);

// "Now" goes through a replaceable clock so tests can fix it.
using ClockFn = std::function<TDateTime()>;
TDateTime Now();
TDateTime Date();
TDateTime SystemNow();        // the real local clock
void SetClock(ClockFn clock); // empty function restores the system clock

// Formats with the patterns d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz,
// "/" (date separator), ":" (time separator), quoted literals; "c" = short date + long time.
std::string FormatDateTime(const std::string& format, TDateTime value);
std::string DateToStr(TDateTime value);     // short date format
std::string DateTimeToStr(TDateTime value); // short date, and the time when it is not midnight
std::string TimeToStr(TDateTime value);

// Parse a date in the order of the short date format ("dd/mm/yyyy": day, month, year),
// optionally followed by a time. Raise EConvertError on bad text.
TDateTime StrToDate(const std::string& text);
TDateTime StrToDateTime(const std::string& text);
bool TryStrToDate(const std::string& text, TDateTime& out);
bool TryStrToDateTime(const std::string& text, TDateTime& out);

// ISO text "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss[.zzz]" (also with a 'T'), used by the database layer.
bool TryIsoToDateTime(const std::string& text, TDateTime& out);
std::string DateTimeToIso(TDateTime value); // date only when the time is zero

} // namespace rtl
