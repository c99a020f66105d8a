#include "services/house_ads.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/audio.h"
#include "engine/calm_motion.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "platform/main_thread_queue.h"
#include "platform/threads.h"
#include "engine/ui_builder.h"
#include "platform/texts.h"

namespace pimbo::services {

using namespace engine;
using engine::image;
using engine::label;
using engine::uiAt;
using engine::uiFill;

// ---------------------------------------------------------------------------------------------
// The loader thread: answers each load once the frame loop's unscaled clock has passed its due
// time. The frame loop publishes the clock every frame and waits (briefly) for the answers due by
// then to be posted, so a run of headless frames sees the same delays as a window does.

class HouseAds::Loader {
public:
#if PIMBO_THREADS
    explicit Loader(platform::MainThreadQueue& queue) : queue_(queue), thread_([this] { run(); }) {}
    ~Loader() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
#else
    // Without threads the loader's answers are posted by the frame loop itself, in publish().
    explicit Loader(platform::MainThreadQueue& queue) : queue_(queue) {}
#endif

    // Nothing is woken here: a job, even one already due, is picked up after the next publish().
    void add(double due, std::function<void()> answer) {
        std::lock_guard lock(mutex_);
        jobs_.push_back({due, std::move(answer)});
    }

    void publish(double now) {
        std::unique_lock lock(mutex_);
        now_ = now;
        if (!anyDue()) return;
#if PIMBO_THREADS
        wake_.notify_all();
        // Bounded, so a stuck loader can never hang the game.
        answered_.wait_for(lock, std::chrono::milliseconds(200), [this] { return !anyDue() && inFlight_ == 0; });
#else
        for (Job& j : takeDue()) queue_.post(std::move(j.answer));
#endif
    }

#if PIMBO_THREADS
    std::thread::id id() const { return thread_.get_id(); }
#endif

private:
    struct Job {
        double due;
        std::function<void()> answer;  // runs on the frame loop
    };

    // Reads `jobs_` and `now_`, so the caller must hold `mutex_`.
    bool anyDue() const {
        return std::any_of(jobs_.begin(), jobs_.end(), [this](const Job& j) { return j.due <= now_; });
    }

    // The jobs due by now, taken off the list, soonest first.
    std::vector<Job> takeDue() {
        std::vector<Job> due;
        auto split = std::stable_partition(jobs_.begin(), jobs_.end(), [this](const Job& j) { return j.due > now_; });
        std::move(split, jobs_.end(), std::back_inserter(due));
        jobs_.erase(split, jobs_.end());
        std::stable_sort(due.begin(), due.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
        return due;
    }

#if PIMBO_THREADS
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || anyDue(); });
            if (stop_) return;
            std::vector<Job> due = takeDue();
            inFlight_ = due.size();
            lock.unlock();
            for (Job& j : due) queue_.post(std::move(j.answer));
            lock.lock();
            inFlight_ = 0;
            answered_.notify_all();
        }
    }
#endif

    platform::MainThreadQueue& queue_;
    std::mutex mutex_;
    std::vector<Job> jobs_;
    double now_ = 0;
#if PIMBO_THREADS
    std::condition_variable wake_;
    std::condition_variable answered_;
    std::size_t inFlight_ = 0;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once everything above exists
#endif
};

// ---------------------------------------------------------------------------------------------
// The clock object: a kept object whose only work is to publish the frame loop's time.

class HouseAdClock final : public Component {
public:
    explicit HouseAdClock(HouseAds* owner) : owner_(owner) {}
    void update() override {
        if (owner_) owner_->tick(engine().time().unscaledTime);
    }
    void onDestroy() override {
        // Either side can go first: here the clock unhooks itself from the service, and ~HouseAds
        // clears `owner_` before destroying the clock so that this does not reach back.
        if (owner_) owner_->clock_ = nullptr;
        owner_ = nullptr;
    }
    HouseAds* owner_;
};

// ---------------------------------------------------------------------------------------------
// The promotions a house advertisement can carry.

namespace {

enum class Picture { DailyChest, LegendaryChest, PetWithHats };

struct Promotion {
    const char* title;
    const char* caption;
    const char* backdrop;
    Picture picture;
    Color backdropTint;
};

constexpr Promotion kPromotions[] = {
    {N_("Open your daily chest!"), N_("Coins, food and surprises, every day!"), "loadingpanel",
     Picture::DailyChest, Color::white()},
    {N_("Weekly legendary chest!"), N_("Rare hats and a pile of coins inside!"), "loadingpanel",
     Picture::LegendaryChest, Color::rgb8(236, 226, 255)},
    {N_("New hats in the shop!"), N_("Dress up your pimbo in style."), "hubbackground", Picture::PetWithHats, Color::white()},
};
constexpr int kPromotionCount = static_cast<int>(std::size(kPromotions));

constexpr Color kPlum = Color::rgb8(0x3b, 0x2b, 0x3f);

// The pet's default look, layer by layer in drawing order (all layers share one 400x400 canvas).
struct PetLayer {
    const char* sprite;
    Color tint;
};
constexpr Color kFur = Color::rgb8(0xD8, 0xC4, 0xFF), kPaws = Color::rgb8(0xBF, 0xA2, 0xF2);
constexpr Color kEyes = Color::rgb8(0x5B, 0x3F, 0x7A), kMouth = Color::rgb8(0xFF, 0xDC, 0xE6);
constexpr PetLayer kPetLayers[] = {
    {"pimboarm2", kFur},  {"pimbohand2", kPaws},   {"pimboarm1", kFur},     {"pimbohand1", kPaws},
    {"pimboleg2", kFur},  {"pimbofeet2", kPaws},   {"pimboleg1", kFur},     {"pimbofeet1", kPaws},
    {"pimbobody", kFur},  {"pimboarmpit2", kFur},  {"pimboarmpit1", kFur},  {"pimboeyes", kEyes},
    {"pimboHeadHappy", kFur}, {"pimbomouthdis", kMouth}, {"pimboMouthHappy", kMouth},
};

// The hats the shop promotion tries on, one after another.
struct HatLook {
    const char* hat;
    const char* inner;  // the hat's second colour part, or none
    Color color;
};
constexpr HatLook kHats[] = {
    {"hat1", nullptr, Color::rgb8(0xFF, 0xD2, 0x3F)}, {"hat2", nullptr, Color::rgb8(0x4F, 0xA8, 0xEE)},
    {"hat3", nullptr, Color::rgb8(0xFF, 0x6F, 0xA8)}, {"hat4", "hatic4", Color::rgb8(0x5C, 0xC9, 0x7B)},
    {"hat5", "hatic5", Color::rgb8(0x9A, 0x7C, 0xF0)}, {"hat6", nullptr, Color::rgb8(0xFF, 0x9F, 0x5A)},
};
constexpr float kHatSeconds = 0.9f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The advertisement on screen. It counts unscaled time itself: a mini-game holds the time scale at
// 0 while it waits for the reward, which would freeze scaled waits and tweens.

class HouseAdView final : public Component {
public:
    HouseAdView(HouseAds* owner, const Promotion& promotion, float watchSeconds, bool autoClose)
        : owner_(owner), promotion_(promotion), watchSeconds_(watchSeconds), autoClose_(autoClose) {}

    void build();
    void update() override;
    void onDestroy() override {
        // Leaving the scene takes the advertisement with it: the player did not finish it.
        if (owner_ && !finished_) owner_->dismiss(false);
        owner_ = nullptr;
    }
    // What counts is `earned_` at the moment of the press: closing early brings no reward, closing
    // after the watch time does.
    void close() { finish(earned_); }
    // ~HouseAds calls this before it destroys the view, so that onDestroy() does not call
    // dismiss() on a service being torn down.
    void detach() { owner_ = nullptr; }

private:
    // `finished_` is set and `owner_` taken before the object is destroyed, so onDestroy() does
    // not dismiss a second time. Hiding the object first takes it off the screen whenever the
    // destruction itself happens.
    void finish(bool earned) {
        if (finished_) return;
        finished_ = true;
        HouseAds* owner = std::exchange(owner_, nullptr);
        gameObject().setActive(false);
        scene().destroy(gameObject());
        if (owner) owner->dismiss(earned);
    }
    void animatePicture(float t);
    void animateSparkles(float t);

    HouseAds* owner_;
    // Held by reference, so the promotion must outlive the view; the rows of kPromotions do.
    const Promotion& promotion_;
    float watchSeconds_;
    bool autoClose_;
    float elapsed_ = 0;
    float earnedAt_ = 0;
    bool earned_ = false;
    bool finished_ = false;
    // -1 matches no countdown value and no hat, so the first update() fills in both.
    int shownSeconds_ = -1;
    int hatIndex_ = -1;
    float pictureY_ = 0;

    GameObject* card_ = nullptr;
    GameObject* picture_ = nullptr;
    GameObject* shadow_ = nullptr;
    Image* hat_ = nullptr;
    Image* hatInner_ = nullptr;
    Text* countdown_ = nullptr;
    Text* hint_ = nullptr;
    Image* progress_ = nullptr;
    std::vector<std::pair<GameObject*, Image*>> sparkles_;
};

void HouseAdView::build() {
    Scene& s = scene();
    GameObject& root = gameObject();

    GameObject& backdrop = uiFill(s, "houseadbackdrop", root);
    image(backdrop, promotion_.backdrop, promotion_.backdropTint);  // takes every press below it

    // Top bar: the ad mark on the left, the countdown and the close button on the right.
    GameObject& tag = uiAt(s, "houseadtag", root, {0, 1}, {170, -100}, {260, 96});
    image(tag, "button_pill", kPlum.withAlpha(0.55f)).raycastTarget = false;
    GameObject& badge = uiAt(s, "houseadbadge", tag, {0, 0.5f}, {52, 0}, {72, 72});
    image(badge, "adbadge").raycastTarget = false;
    GameObject& tagText = uiAt(s, "houseadtagtext", tag, {0.5f, 0.5f}, {36, 0}, {150, 80});
    label(tagText, tr("Ad"), 46);

    GameObject& timer = uiAt(s, "houseadcountdown", root, {1, 1}, {-390, -100}, {400, 96});
    image(timer, "button_pill", kPlum.withAlpha(0.55f)).raycastTarget = false;
    GameObject& timerText = uiAt(s, "houseadcountdowntext", timer, {0.5f, 0.5f}, {0, 0}, {380, 80});
    countdown_ = &label(timerText, "", 42);

    GameObject& closeButton = uiAt(s, "houseadclose", root, {1, 1}, {-100, -100}, {120, 120});
    image(closeButton, "closebutton");
    auto* tick = &closeButton.add<engine::AudioSource>("buttonSound", 1.0f, false);
    engine::button(closeButton, "housead.close", [this, tick] {
        tick->play();  // heard whole: the card goes with it, its sound rings out
        close();
    });

    // The card with the promotion.
    GameObject& card = uiAt(s, "houseadcard", root, {0.5f, 0.5f}, {0, 110}, {900, 1100});
    image(card, "rewardpanel").raycastTarget = false;
    card_ = &card;
    GameObject& title = uiAt(s, "houseadtitle", card, {0.5f, 1}, {0, -105}, {800, 120});
    Text& titleText = label(title, tr(promotion_.title), 52);
    titleText.outline = kPlum.withAlpha(0.9f);

    const bool pet = promotion_.picture == Picture::PetWithHats;
    pictureY_ = pet ? -480.0f : -470.0f;
    const float pictureSize = pet ? 480.0f : 400.0f;
    GameObject& shadow = uiAt(s, "houseadshadow", card, {0.5f, 1}, {0, pet ? -688.0f : -628.0f}, {260, 40});
    image(shadow, "button_round", kPlum.withAlpha(0.16f)).raycastTarget = false;
    shadow_ = &shadow;

    // Coins and stars spill out from behind the picture, so they go first.
    const char* sparkleSprites[] = {"coin", "particle_star", "coin", "particle_spark", "coin", "particle_star"};
    for (int i = 0; i < 6; ++i) {
        GameObject& sp = uiAt(s, "houseadsparkle" + std::to_string(i), card, {0.5f, 1}, {0, pictureY_}, {76, 76});
        Image& im = image(sp, sparkleSprites[i]);
        im.raycastTarget = false;
        sparkles_.push_back({&sp, &im});
    }

    GameObject& picture = uiAt(s, "houseadpicture", card, {0.5f, 1}, {0, pictureY_}, {pictureSize, pictureSize});
    picture_ = &picture;
    if (pet) {
        for (const PetLayer& layer : kPetLayers) {
            GameObject& part = uiFill(s, std::string("housead") + layer.sprite, picture);
            image(part, layer.sprite, layer.tint).raycastTarget = false;
        }
        GameObject& hat = uiFill(s, "houseadhat", picture);
        hat_ = &image(hat, "transparent");
        hat_->raycastTarget = false;
        GameObject& inner = uiFill(s, "houseadhatinner", picture);
        hatInner_ = &image(inner, "transparent");
        hatInner_->raycastTarget = false;
    } else {
        const char* chest = promotion_.picture == Picture::DailyChest ? "stChestClosed" : "leChestOpen";
        GameObject& art = uiFill(s, "houseadchest", picture);
        auto& im = image(art, chest);
        im.preserveAspect = true;
        im.raycastTarget = false;
    }

    GameObject& caption = uiAt(s, "houseadcaption", card, {0.5f, 0}, {0, 125}, {600, 140});
    label(caption, tr(promotion_.caption), 38, kPlum);

    // Under the card: how far the advertisement has run.
    GameObject& hint = uiAt(s, "houseadhint", root, {0.5f, 0.5f}, {0, -555}, {980, 80});
    hint_ = &label(hint, tr("Watch to the end to get your reward"), 40);
    hint_->outline = kPlum.withAlpha(0.8f);
    GameObject& bar = uiAt(s, "houseadbar", root, {0.5f, 0.5f}, {0, -650}, {800, 70});
    image(bar, "loadingbar_back").raycastTarget = false;
    GameObject& fill = uiFill(s, "houseadbarfill", bar);
    progress_ = &image(fill, "loadingbar_fill", Color::rgb8(0xFF, 0x6F, 0xA8));
    progress_->raycastTarget = false;
    progress_->fillAmount = 0;

    update();  // the first look, before the first frame draws it
}

void HouseAdView::update() {
    if (finished_) return;
    if (started()) elapsed_ += engine().time().unscaledDeltaTime;
    const float t = elapsed_;

    if (!earned_ && t >= watchSeconds_) {
        earned_ = true;
        earnedAt_ = t;
        countdown_->text = tr("Reward earned!");
        hint_->text = tr("Thanks for watching!");
    }
    if (!earned_) {
        int left = static_cast<int>(std::ceil(watchSeconds_ - t - 1e-4f));
        if (left != shownSeconds_) {
            shownSeconds_ = left;
            // TRANSLATORS: {n} is the seconds left until the reward.
            countdown_->text = trn("Reward in {n}", "Reward in {n}", std::max(left, 1));
        }
    }
    progress_->fillAmount = clamp01(t / watchSeconds_);

    // The card springs in, then breathes a little (with calm motion it grows in and stays still).
    const bool calm = engine::calmMotion(engine());
    float in = applyEase(calm ? Ease::OutCubic : Ease::OutBack, clamp01(t / (calm ? 0.9f : 0.45f)));
    float breathe = calm ? 1.0f : 1.0f + 0.015f * std::sin(t * 2.4f);
    float cs = (0.6f + 0.4f * in) * breathe;
    card_->transform.scale = {cs, cs, 1};
    animatePicture(t);
    animateSparkles(t);

    if (earned_ && t - earnedAt_ >= 0.6f) finish(true);
    else if (autoClose_ && !earned_ && t >= HouseAds::kAutoCloseSeconds) finish(false);
}

void HouseAdView::animatePicture(float t) {
    // A hop every 0.8 s, squashing a little as it lands, and a sway; none with calm motion.
    const bool calm = engine::calmMotion(engine());
    const float period = 0.8f;
    float phase = calm ? 0.5f : std::fmod(t, period) / period;
    float hop = calm ? 0.0f : std::sin(phase * 3.14159265f);
    float height = 50.0f * hop;
    float squash = phase < 0.12f ? 1.0f - 0.12f * (1.0f - phase / 0.12f) : 1.0f;
    float stretch = 1.0f + 0.05f * hop;
    picture_->rect->anchoredPosition = {0, pictureY_ + height};
    picture_->transform.scale = {1.0f / squash * (2.0f - stretch), squash * stretch, 1};
    picture_->transform.rotation.z = promotion_.picture == Picture::PetWithHats || calm ? 0 : 5.0f * std::sin(t * 5.0f);
    float shadowSize = 1.0f - 0.35f * hop;
    shadow_->transform.scale = {shadowSize, shadowSize, 1};

    if (hat_) {
        int index = static_cast<int>(t / kHatSeconds) % static_cast<int>(std::size(kHats));
        if (index != hatIndex_) {
            hatIndex_ = index;
            const HatLook& look = kHats[index];
            hat_->sprite = engine::sprite(scene(), look.hat);
            hat_->color = look.color;
            hatInner_->sprite = engine::sprite(scene(), look.inner ? look.inner : "transparent");
            hatInner_->color = Color::rgb8(0xFF, 0x6F, 0x91);
        }
    }
}

void HouseAdView::animateSparkles(float t) {
    // A fountain: each sparkle leaves the picture's middle, rises and lands to one side, fading out,
    // one after another.
    const float cycle = 1.8f;
    const float count = static_cast<float>(sparkles_.size());
    for (size_t i = 0; i < sparkles_.size(); ++i) {
        auto [object, im] = sparkles_[i];
        // The six sparkles run 0.3 s apart in the 1.8 s cycle: at time 0 number 3 is already
        // half-way, at 0.5.
        float local = std::fmod(t + static_cast<float>(i) * cycle / count, cycle) / cycle;
        // Even numbers go right and odd ones left, with reaches of 230, 280 and 330 by turns:
        // +230, -280, +330, -230, +280, -330.
        float side = (i % 2 == 0 ? 1.0f : -1.0f) * (230.0f + 50.0f * static_cast<float>(i % 3));
        float x = side * local;
        // The top comes at 520 / 1400, about 0.37 of the way; at the end the sparkle is 160 below
        // the picture's middle.
        float y = pictureY_ + 20.0f + 520.0f * local - 700.0f * local * local;  // up ~100 px, then down
        object->rect->anchoredPosition = {x, y};
        float size = 0.6f + 0.5f * std::sin(local * 3.14159265f);
        object->transform.scale = {size, size, 1};
        object->transform.rotation.z = 120.0f * local * (side > 0 ? -1.0f : 1.0f);
        // Fades in over the first tenth and out over the last three (0.85 gives 0.5), so the jump
        // back to the start is not seen.
        im->color.a = local < 0.1f ? local / 0.1f : 1.0f - clamp01((local - 0.7f) / 0.3f);
    }
}

// ---------------------------------------------------------------------------------------------

HouseAds::HouseAds(engine::Engine& engine, Options options)
    : engine_(engine),
      queue_([&]() -> platform::MainThreadQueue& {
          // Tested before the reference is bound: a missing queue throws here instead of being
          // dereferenced.
          if (!engine.services().mainThread) throw std::invalid_argument("HouseAds needs the engine's main-thread queue");
          return *engine.services().mainThread;
      }()),
      options_(options),
      random_(options.seed),
      self_(std::make_shared<HouseAds*>(this)),
      loader_(std::make_unique<Loader>(queue_)) {
    // On the persistent scene, so the loader's clock goes on moving when the game changes scenes.
    GameObject& clock = engine_.persistentScene().create("houseadclock");
    clock_ = &clock.add<HouseAdClock>(this);
}

HouseAds::~HouseAds() {
    loader_.reset();
    self_.reset();  // work still queued for the frame loop finds this service gone
    if (view_) {
        view_->detach();
        view_->scene().destroyNow(view_->gameObject());
        view_ = nullptr;
    }
    if (clock_) {
        clock_->owner_ = nullptr;
        clock_->scene().destroyNow(clock_->gameObject());
        clock_ = nullptr;
    }
}

#if PIMBO_THREADS
std::thread::id HouseAds::loaderThread() const { return loader_->id(); }
#endif

// The work is dropped if the service is gone by the time the queue runs it. Load answers make the
// same test themselves, since the loader posts them directly.
void HouseAds::post(std::function<void()> work) {
    queue_.post([alive = std::weak_ptr<HouseAds*>(self_), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

// There is nothing to set up; `done` is still posted and not called here, so it does not run
// inside the caller's own call.
void HouseAds::initialize(std::function<void()> done) {
    if (done) post(std::move(done));
}

void HouseAds::load(const std::string& unitId, const platform::AdRequest&, LoadCallback callback) {
    // An empty unit id fails whatever `fill_` says. Random then compares a draw from 0 up to 1
    // with the rate: at 0.25, a draw of 0.1 fails and 0.6 fills.
    bool filled = !unitId.empty();
    if (fill_ == Fill::Never) filled = false;
    if (fill_ == Fill::Random && filled && options_.failRate > 0)
        filled = std::uniform_real_distribution<float>(0, 1)(random_) >= options_.failRate;
    // The distribution needs its lower bound first, so the two latencies may be given in either
    // order.
    const float lo = std::min(options_.minLatency, options_.maxLatency);
    const float hi = std::max(options_.minLatency, options_.maxLatency);
    // Drawn here and not on the loader thread, so `random_` needs no lock and its sequence follows
    // the order of the calls.
    const double due = engine_.time().unscaledTime + std::uniform_real_distribution<float>(lo, hi)(random_);
    const int promotion = std::uniform_int_distribution<int>(0, kPromotionCount - 1)(random_);
    const std::string error = unitId.empty() ? "no ad unit is set" : "no advertisement to show";

    loader_->add(due, [alive = std::weak_ptr<HouseAds*>(self_), filled, promotion, error, callback = std::move(callback)] {
        auto self = alive.lock();
        if (!self || !callback) return;
        HouseAds& ads = **self;
        if (!filled) {
            callback(std::nullopt, error);
            return;
        }
        platform::RewardedAdHandle handle{ads.nextId_++};
        // Stored before the callback runs, so the callback can already show or destroy the handle.
        ads.ads_[handle.id] = Ad{promotion, ads.engine_.time().unscaledTime};
        callback(handle, "");
    });
}

// One advertisement at a time: while one is showing, every handle is refused, and one that has
// been shown cannot be shown again.
bool HouseAds::canShow(platform::RewardedAdHandle ad) const {
    auto it = ads_.find(ad.id);
    return it != ads_.end() && it->second.state == State::Loaded && !showing_;
}

void HouseAds::show(platform::RewardedAdHandle ad, RewardCallback onReward, ClosedCallback onClosed) {
    // Neither callback runs in this case, so a caller that needs an answer has to ask canShow()
    // first.
    if (!canShow(ad)) return;
    Ad& entry = ads_[ad.id];
    entry.state = State::Showing;
    showing_ = Showing{ad.id, std::move(onReward), std::move(onClosed)};

    // In the active scene the advertisement ends with that scene, through the view's onDestroy();
    // the persistent scene is used only when none is active.
    Scene& scene = engine_.activeScene() ? *engine_.activeScene() : engine_.persistentScene();
    GameObject& root = engine::canvas(scene, "housead", kCanvasOrder);
    view_ = &root.add<HouseAdView>(this, kPromotions[entry.promotion], options_.watchSeconds, closeNext_);
    // The request to close early holds for one advertisement only.
    closeNext_ = false;
    view_->build();
}

// One on screen is only marked, as dismiss() still looks its entry up; callers may therefore
// destroy a handle right after show(). An unknown handle is ignored.
void HouseAds::destroy(platform::RewardedAdHandle ad) {
    auto it = ads_.find(ad.id);
    if (it == ads_.end()) return;
    if (it->second.state == State::Showing) it->second.releaseWhenDismissed = true;
    else ads_.erase(it);
}

// With nothing on screen the request is kept, and the next view closes itself after
// kAutoCloseSeconds.
void HouseAds::closeNextShown() {
    if (showing_) closeShowing();
    else closeNext_ = true;
}

void HouseAds::closeShowing() {
    if (view_) view_->close();
}

void HouseAds::tick(double unscaledNow) {
    loader_->publish(unscaledNow);
    // Like any advertising service's, an advertisement kept unshown for long goes stale; this also
    // drops the ones whose placement left with its scene without releasing them.
    if (unscaledNow < nextExpiryCheck_) return;
    // The scan runs about once a second, so an advertisement can outlast its expiry by about that
    // much.
    nextExpiryCheck_ = unscaledNow + 1.0;
    std::erase_if(ads_, [&](const auto& entry) {
        return entry.second.state != State::Showing && unscaledNow - entry.second.loadedAt >= options_.expirySeconds;
    });
}

void HouseAds::dismiss(bool rewardEarned) {
    // The view is already on its way out when it calls this, so the pointer is dropped first.
    view_ = nullptr;
    if (!showing_) return;
    // Moved out and cleared before anything is posted, so by the time the callbacks run another
    // advertisement can be shown.
    Showing s = std::move(*showing_);
    showing_.reset();
    if (auto it = ads_.find(s.id); it != ads_.end()) {
        if (it->second.releaseWhenDismissed) ads_.erase(it);
        else it->second.state = State::Shown;
    }
    // The reward is posted before the closed callback, so a caller hears of it first. Posting also
    // keeps the caller's code out of the view's update and the scene's teardown.
    if (rewardEarned && s.onReward) post([cb = std::move(s.onReward)] { cb(platform::RewardItem{"coins", 1}); });
    if (s.onClosed) post([cb = std::move(s.onClosed), rewardEarned] { cb(rewardEarned); });
}

}  // namespace pimbo::services
