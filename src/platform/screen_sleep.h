#pragma once
// Whether the screen may dim and sleep while the game is shown (mini-games keep it awake).
namespace pimbo::platform {

class ScreenSleep {
public:
    virtual ~ScreenSleep() = default;
    virtual void setNeverSleep(bool never) = 0;
    virtual bool neverSleep() const = 0;
};

// Through SDL's screen saver switch. SDL keeps the screen awake by default once its video is up,
// so make this after SDL_Init(SDL_INIT_VIDEO): it applies the starting state at once.
class SdlScreenSleep final : public ScreenSleep {
public:
    explicit SdlScreenSleep(bool neverSleep = false);
    void setNeverSleep(bool never) override;
    bool neverSleep() const override { return never_; }

private:
    bool never_ = false;
};

// Only remembers the state, for headless runs and tests.
class HeadlessScreenSleep final : public ScreenSleep {
public:
    void setNeverSleep(bool never) override { never_ = never; }
    bool neverSleep() const override { return never_; }

private:
    bool never_ = false;
};

}  // namespace pimbo::platform
