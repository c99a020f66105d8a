#pragma once
// Runs a test in a given local time zone: sets TZ (and tzset) for the scope, and puts back what was
// there before, unset included.
//   ScopedTimeZone berlin("Europe/Berlin");
//   ASSERT_TRUE(berlin.loaded());  // the zone's rules are installed (the tzdata package)
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pimbo::testing {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) : zone_(zone) {
        if (const char* old = ::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // The C library falls back to UTC, silently, for a zone it has no file for.
    bool loaded() const { return zone_ == "UTC" || std::filesystem::exists("/usr/share/zoneinfo/" + zone_); }

private:
    std::string zone_;
    std::optional<std::string> previous_;
};

}  // namespace pimbo::testing
