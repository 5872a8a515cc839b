// SPDX-License-Identifier: MIT
#include "cli/report/IsoTime.h"

#include <cctype>
#include <cstdio>

namespace cli {
namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
    // The year is counted from March, so that the leap day falls at its end; January and February
    // belong to the year before.
    year -= month <= 2;
    // Division that rounds down for negative years too; an era is 400 years, or 146097 days.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Days before the month, with March as 0: April gives (153 * 1 + 2) / 5 = 31, May (153 * 2 +
    // 2) / 5 = 61.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the count from 0000-03-01 to 1970-01-01, which makes the latter day 0.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

bool IsLeap(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table.
unsigned DaysIn(long long year, unsigned month) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `width` digits at `*at`.
bool Digits(const std::string& text, size_t* at, size_t width, int* value) {
    // `*at` and `*value` change on success alone.
    if (*at + width > text.size())
        return false;
    int number = 0;
    for (size_t i = 0; i < width; ++i) {
        const char c = text[*at + i];
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        number = number * 10 + (c - '0');
    }
    *at += width;
    *value = number;
    return true;
}

// Steps over `c` if it is next and otherwise leaves `*at` alone, so it serves for optional
// characters as well as required ones.
bool Expect(const std::string& text, size_t* at, char c) {
    if (*at >= text.size() || text[*at] != c)
        return false;
    ++*at;
    return true;
}

// "Z", "+01:00", "-0530" or nothing (UTC); the offset east of UTC in minutes.
bool Offset(const std::string& text, size_t* at, int* minutes) {
    *minutes = 0;
    if (*at == text.size())
        return true;
    if (text[*at] == 'Z' || text[*at] == 'z')
        return ++*at == text.size();
    const char sign = text[*at];
    if (sign != '+' && sign != '-')
        return false;
    ++*at;
    int hours = 0;
    int mins = 0;
    if (!Digits(text, at, 2, &hours))
        return false;
    // The colon may be missing, so the result is ignored.
    Expect(text, at, ':');
    // The offset is the last part of a time: anything after it makes the whole text invalid.
    if (!Digits(text, at, 2, &mins) || hours > 23 || mins > 59 || *at != text.size())
        return false;
    *minutes = (hours * 60 + mins) * (sign == '-' ? -1 : 1);
    return true;
}

}  // namespace

std::optional<WallTime> ParseIsoTime(const std::string& text) {
    size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, &at, 4, &year) || !Expect(text, &at, '-') || !Digits(text, &at, 2, &month) ||
        !Expect(text, &at, '-') || !Digits(text, &at, 2, &day))
        return std::nullopt;
    // The month is checked before DaysIn uses it.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysIn(year, month))
        return std::nullopt;
    long long nanos = 0;
    // A date alone means midnight, and an offset may follow it directly.
    if (at < text.size() && (text[at] == 'T' || text[at] == 't' || text[at] == ' ')) {
        ++at;
        if (!Digits(text, &at, 2, &hour) || !Expect(text, &at, ':') ||
            !Digits(text, &at, 2, &minute) || hour > 23 || minute > 59)
            return std::nullopt;
        // Seconds may be left out, but a fraction is read only after them. A leap second, 60, is
        // refused.
        if (Expect(text, &at, ':')) {
            if (!Digits(text, &at, 2, &second) || second > 59)
                return std::nullopt;
            // A fraction starts with a full stop or a comma and needs at least one digit. ".318"
            // gives 3 * 100000000 + 1 * 10000000 + 8 * 1000000 = 318000000 ns; after nine digits
            // `scale` is 0 and further digits add nothing.
            if (Expect(text, &at, '.') || (at < text.size() && text[at] == ',' && ++at)) {
                long long scale = 100000000;
                const size_t first = at;
                for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
                     ++at, scale /= 10)
                    nanos += scale * (text[at] - '0');
                if (at == first)
                    return std::nullopt;
            }
        }
    }
    int offset = 0;
    if (!Offset(text, &at, &offset))
        return std::nullopt;
    // The offset is east of UTC, so it is taken away: 09:15+01:00 is 08:15 UTC.
    const long long seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                              second - offset * 60LL;
    using namespace std::chrono;
    return WallTime(duration_cast<system_clock::duration>(seconds * 1s + nanoseconds(nanos)));
}

std::string IsoHourUtc(WallTime hour) {
    using namespace std::chrono;
    const long long seconds = floor<std::chrono::seconds>(hour.time_since_epoch()).count();
    // Division rounds toward zero, so a time before 1970 needs one day less: -3600 s gives day -1
    // and a rest of 82800 s, which is 23:00.
    long long days = seconds / 86400 - (seconds % 86400 < 0);
    const long long rest = seconds - days * 86400;
    // Civil date of a day count (the inverse of DaysFromCivil).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out of the day count before dividing by 365, so that the last day of a
    // leap year does not spill into the next.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March, 0 to 11; January and February are 10 and 11 and belong to the
    // next civil year, hence the (month <= 2) below.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2);
    char text[48];
    // Minutes within the hour are dropped. The charts cut the date and the time out of this text
    // by position, so its layout must stay.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:00Z", year, month, day, rest / 3600);
    return text;
}

}  // namespace cli
