/*
 * Turns tick counts into calendar text and reads the system clock as ticks. Local time is UTC plus
 * an offset worked out afresh at each call, so a change of zone or daylight saving is followed.
 */
#include "platform/services/Device.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace trovanix {

std::string Clock::localNowText() const { return formatCultureDateTime(localNowTicks()); }

std::string formatCultureDateTime(Ticks ticks) {
    // Civil date from days since 0001-01-01 (proleptic Gregorian).
    std::int64_t totalSeconds = ticks / kTicksPerSecond;
    std::int64_t days = totalSeconds / 86400;
    std::int64_t secs = totalSeconds % 86400;
    // Shift to days since 1970-01-01 and use the civil-from-days algorithm.
    std::int64_t z = days - 719162 + 719468;
    // Years here start in March, which puts the leap day last; an era is 400 years, or 146097
    // days. For 1970-01-01, z is 719468, era 4, yoe 369, doy 306 and mp 10, giving January 1 and,
    // after the step for January and February, 1970.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    int hour = static_cast<int>(secs / 3600), minute = static_cast<int>(secs / 60 % 60),
        second = static_cast<int>(secs % 60);
    // Hour 0 prints as 12 AM and hour 12 as 12 PM.
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld/%lld/%lld %d:%02d:%02d %s", static_cast<long long>(m),
                  static_cast<long long>(d), static_cast<long long>(y), hour12, minute, second,
                  hour < 12 ? "AM" : "PM");
    return buf;
}

Ticks SystemClock::utcNowTicks() const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

Ticks SystemClock::localNowTicks() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    std::tm utc{};
    localtime_r(&t, &local);
    gmtime_r(&t, &utc);
    // Offset of local time from UTC, in seconds.
    std::time_t asLocal = timegm(&local);
    std::time_t asUtc = timegm(&utc);
    return utcNowTicks() + static_cast<Ticks>(asLocal - asUtc) * kTicksPerSecond;
}

}  // namespace trovanix
