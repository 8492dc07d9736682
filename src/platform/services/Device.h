#pragma once
// What the game asks of the device: language, screen, quality, clocks, opening web addresses.

#include <cstdint>
#include <string>
#include <vector>

namespace trovanix {

// 100-ns ticks since 0001-01-01 00:00.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 10'000'000;
// Ticks of 1970-01-01 00:00.
inline constexpr Ticks kUnixEpochTicks = 621'355'968'000'000'000;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Ticks utcNowTicks() const = 0;
    virtual Ticks localNowTicks() const = 0;
    // Local now as text in the current culture ("12/23/2026 1:02:03 AM").
    std::string localNowText() const;
};

std::string formatCultureDateTime(Ticks ticks);

// The machine's clocks.
class SystemClock final : public Clock {
public:
    Ticks utcNowTicks() const override;
    Ticks localNowTicks() const override;
};

// A clock that moves only when told to; tests and deterministic runs use it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Ticks utc = kUnixEpochTicks + 1'798'000'000LL * kTicksPerSecond, Ticks offset = 0)
        : utc_(utc), offset_(offset) {}
    Ticks utcNowTicks() const override { return utc_; }
    Ticks localNowTicks() const override { return utc_ + offset_; }
    void set(Ticks utc) { utc_ = utc; }
    void advanceSeconds(double s) { utc_ += static_cast<Ticks>(s * kTicksPerSecond); }
    void setLocalOffset(Ticks offset) { offset_ = offset; }

private:
    Ticks utc_;
    Ticks offset_;
};

struct DeviceInfo {
    std::string language = "English";   // the device's system language
    // A language chosen for this run only (the programs' --language), by the same names as
    // `language`: the loaded profile shows it in place of its stored choice. Empty: none.
    std::string languageForRun;
    float cameraAspect = 16.0f / 9.0f;  // main camera aspect ratio (width / height)
    int qualityLevel = 2;               // graphics quality level
    int antiAliasing = 2;               // samples per pixel the picture is smoothed with (0: off)
    std::string platform = "Android";
    std::string appVersion = "1.0.0";
    std::vector<std::string> openedUrls;  // web addresses the game asked to open
    void OpenURL(std::string url) { openedUrls.push_back(std::move(url)); }
};

}  // namespace trovanix
