// The review prompt on the hub, our rating dialog, the web client against a local server, and the
// connectivity check with its blocking canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "data/preference_keys.h"
#include "engine/engine.h"
#include "platform/settings.h"
#include "platform/web_client.h"
#include "scenes/scenes.h"
#include "services/iarmanager.h"
#include "services/internetcheck.h"
#include "services/rating_dialog.h"
#include "support/local_http_server.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace std::chrono_literals;
using platform::CurlWebClient;
using testing::LocalHttpServer;
using testing::PrintTo;

// ---- The web client ----

// One GET, answered through the queue as the frame loop would run it; nothing when it never comes.
std::optional<std::string> fetchOnce(CurlWebClient& web, platform::MainThreadQueue& queue, const std::string& url,
                                     std::chrono::milliseconds patience = 3s) {
    std::optional<std::string> answer;
    web.get(url, [&answer](const std::string& error) { answer = error; });
    // The deadline bounds the wait when no answer arrives. It uses the steady clock, so a change
    // of the system time can neither cut the wait short nor stretch it.
    const auto until = std::chrono::steady_clock::now() + patience;
    // An empty error text still fills the optional, so a success ends the loop just as a failure
    // does. The answer arrives while runPending runs, and the short sleep keeps the wait from
    // spinning.
    while (!answer && std::chrono::steady_clock::now() < until) {
        queue.runPending();
        std::this_thread::sleep_for(2ms);
    }
    return answer;
}

// One kind of server behaviour and the result it must give. The status field is read for the
// Status kind alone, so the other rows leave it at 0, and ok means that the callback gets an empty
// error text.
struct WebCase {
    const char* what;
    enum Kind { Status, Silent, Refused, Scheme, RedirectHttp, RedirectFile } kind;
    int status;
    bool ok;
};

class WebClientCases : public ::testing::TestWithParam<WebCase> {};

TEST_P(WebClientCases, SucceedsOnlyOnAFinishedTransferBelow400) {
    const WebCase& c = GetParam();
    platform::MainThreadQueue queue;
    // The client's 400 ms limit lies well under the 3 s patience of fetchOnce, so a silent server
    // must produce a time-out error before the helper gives up waiting.
    CurlWebClient web(queue, 400ms);
    // The request is aimed at the first server or at another address, not at target. A hit on
    // target can therefore come only from following the redirect.
    LocalHttpServer server, target;
    std::string url = server.url();
    switch (c.kind) {
        case WebCase::Status: server.answer(c.status); break;
        case WebCase::Silent: server.staySilent(); break;
        // Here the address is swapped for a local port that refuses connections, which makes the
        // failure come from connecting and not from a status code.
        case WebCase::Refused: url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::refusedPort()) + "/"; break;
        case WebCase::Scheme: url = "ftp://127.0.0.1:" + std::to_string(LocalHttpServer::refusedPort()) + "/"; break;
        case WebCase::RedirectHttp: server.redirectTo(target.url("/moved")); break;
        case WebCase::RedirectFile: server.redirectTo("file:///etc/hostname"); break;
    }
    const auto answer = fetchOnce(web, queue, url);
    // This has to be an ASSERT because the next check dereferences the answer. A missing answer
    // and an answer that reports an error are different failures.
    ASSERT_TRUE(answer) << "no answer at all: the time-out must end every request";
    EXPECT_EQ(answer->empty(), c.ok) << *answer;
    if (c.kind == WebCase::Scheme) {
        EXPECT_EQ(server.requests(), 0);
    }
    // Success alone would not show where the transfer ended. One request at target proves that the
    // client went on to the new address and did not count the redirect reply itself as the result.
    if (c.kind == WebCase::RedirectHttp) {
        EXPECT_EQ(target.requests(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Web, WebClientCases,
    ::testing::Values(WebCase{"ok200", WebCase::Status, 200, true}, WebCase{"ok204", WebCase::Status, 204, true},
                      WebCase{"notFound404", WebCase::Status, 404, false},
                      WebCase{"serverError500", WebCase::Status, 500, false},
                      WebCase{"neverAnswers", WebCase::Silent, 0, false},
                      WebCase{"refusedPort", WebCase::Refused, 0, false},
                      WebCase{"otherScheme", WebCase::Scheme, 0, false},
                      WebCase{"redirectToHttp", WebCase::RedirectHttp, 0, true},
                      WebCase{"redirectToFile", WebCase::RedirectFile, 0, false}),
    testing::caseName<WebCase>);

TEST(WebClient, WebAddressesAreHttpOrHttpsWithAHost) {
    for (const char* good : {"http://a", "https://example.org/ping", "http://127.0.0.1:8080/"})
        EXPECT_TRUE(platform::isWebAddress(good)) << good;
    for (const char* bad : {"", "http://", "https:///x", "ftp://a", "file:///etc/passwd", "HTTP//a", "javascript:x"})
        EXPECT_FALSE(platform::isWebAddress(bad)) << bad;
}

// The request is held open by a silent server with a 5 s limit, and the client is destroyed after
// about 100 ms. Finishing in under 2 s shows that its destructor does not sit out the remaining
// time.
TEST(WebClient, GoingAwayMidRequestEndsAtOnceWithNoAnswer) {
    platform::MainThreadQueue queue;
    LocalHttpServer server;
    server.staySilent();
    bool answered = false;
    const auto before = std::chrono::steady_clock::now();
    {
        CurlWebClient web(queue, 5s);
        web.get(server.url(), [&answered](const std::string&) { answered = true; });
        // The pause gives the request time to get under way, so that the end of the block destroys
        // a busy client and not an idle one.
        std::this_thread::sleep_for(100ms);
    }
    // An answer left in the queue would run here. The flag is declared outside the block, so even
    // such a late callback would still write to a living variable.
    queue.runPending();
    EXPECT_FALSE(answered);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

// ---- The hub with the review prompt and the connectivity check ----

struct Hub {
    // The settings file has to be on disk before Settings is constructed from the folder, so
    // settings is an optional filled in the body. The temporary stream closes at the end of its
    // statement, which flushes the text first. With an empty argument no file is written.
    explicit Hub(const std::string& settingsText = "") : web(t.mainThread, 400ms) {
        if (!settingsText.empty()) std::ofstream(t.dir.path() / "settings.json") << settingsText;
        settings.emplace(t.dir.path());
        t.engine().provide(*settings);
        t.engine().provide<platform::ReviewService>(rating);
        t.engine().provide<platform::WebClient>(web);
        scenes::registerScenes(t.engine());
    }
    // The two frames after loading let the scene start and run before the caller looks at it.
    // Anything the scene reads at its start must be prepared before this call.
    void open(const std::string& scene = "gamesscene") {
        t.engine().loadScene(scene);
        t.frames(2);
    }
    // Frames with a little real time each, for answers that come from the network.
    bool runUntil(const std::function<bool()>& condition, double seconds) {
        // Game time is counted at 60 frames a second while each frame also sleeps for at least 1
        // ms. A limit of 12 thus means 720 frames and at least 0.72 s of real time for the
        // network.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(1ms);
            t.frames(1);
        }
        // The last frame may be the one that fulfils the condition, so it is tested once more
        // after the loop.
        return condition();
    }
    bool blocked() { return t.shown("internetcheckcanvas"); }
    // A missing file is read as JSON null. Looking up "stars" in it gives null, so a comparison
    // with a number fails the test without throwing.
    nlohmann::json ratingFile() { return nlohmann::json::parse(t.folder.readText("/rating.json").value_or("null")); }

    // The order of these members matters: rating and web are constructed from parts of t, so t
    // comes first. Destruction runs the other way, so web goes while the queue it was given still
    // exists.
    testing::TestGame t;
    std::optional<platform::Settings> settings;
    services::RatingDialog rating{t.engine()};
    CurlWebClient web;
};

// The preferences before and after one visit to the hub. An absent threshold must read 5
// afterwards and an absent count 0.
struct ReviewCase {
    const char* what;
    std::optional<int> needed, played;  // the preferences before the hub opens; none: never written
    int neededAfter, playedAfter;
    bool prompted;
};

class ReviewPrompt : public ::testing::TestWithParam<ReviewCase> {};

// The new threshold is counted from the games played, not from the old threshold: with 5 needed
// and 40 played it becomes 60, not 25. Equality is already due, so 5 of 5 prompts and moves it to
// 25.
TEST_P(ReviewPrompt, IsDueAtNeededPlayAndThenTwentyGamesOn) {
    const ReviewCase& c = GetParam();
    Hub hub;
    // The preferences are set before the hub opens because the prompt is decided when its scene
    // starts.
    if (c.needed) hub.t.preferences.setInt(data::kNeededPlayKey, *c.needed);
    if (c.played) hub.t.preferences.setInt(data::kGamesPlayedKey, *c.played);
    hub.open();
    EXPECT_EQ(hub.t.preferences.getInt(data::kNeededPlayKey), c.neededAfter);
    EXPECT_EQ(hub.t.preferences.getInt(data::kGamesPlayedKey), c.playedAfter);
    EXPECT_EQ(hub.t.log.contains("REVIEW PANEL OPENED!"), c.prompted);
    EXPECT_EQ(hub.rating.showing(), c.prompted);
    // Coming back to the hub at once never asks again.
    hub.t.log.clear();
    // The count has not changed, while a prompt has put the threshold 20 above it. After the 40
    // game case the second visit compares 40 with 60 and stays quiet.
    hub.open("homescene");
    hub.open();
    EXPECT_FALSE(hub.t.log.contains("REVIEW PANEL OPENED!"));
}

INSTANTIATE_TEST_SUITE_P(
    Hub, ReviewPrompt,
    ::testing::Values(ReviewCase{"firstStart", std::nullopt, std::nullopt, 5, 0, false},
                      ReviewCase{"oneGameShort", 5, 4, 5, 4, false}, ReviewCase{"dueAtFive", 5, 5, 25, 5, true},
                      ReviewCase{"dueAtTwentyFive", 25, 25, 45, 25, true},
                      ReviewCase{"farPastDue", 5, 40, 60, 40, true},
                      ReviewCase{"playedNeverWritten", 5, std::nullopt, 5, 0, false}),
    testing::caseName<ReviewCase>);

TEST(RatingDialog, AStarIsLoggedAndKeptOnTheDeviceThenTheDialogGoes) {
    Hub hub;
    hub.t.preferences.setInt(data::kNeededPlayKey, 5);
    hub.t.preferences.setInt(data::kGamesPlayedKey, 5);
    hub.open();
    auto* manager = hub.t.engine().find("iarmanager")->get<services::iarmanager>();
    ASSERT_TRUE(hub.rating.showing());
    // The manager holds the review info for as long as the dialog is up. The end of this test
    // checks that it is released again when the dialog goes.
    EXPECT_TRUE(manager->playReviewInfo.has_value());
    hub.t.press("ratingstar4");
    EXPECT_TRUE(hub.t.log.contains("rating: 4 stars"));
    EXPECT_EQ(hub.ratingFile()["stars"], 4);
    EXPECT_EQ(hub.t.text("ratingdialogText"), "Thank you!");
    // The thanks stay on screen for a moment, so the dialog is expected to be gone only after this
    // wait.
    hub.t.seconds(1.3);
    EXPECT_FALSE(hub.t.shown("ratingdialog"));
    EXPECT_FALSE(manager->playReviewInfo.has_value());
}

TEST(RatingDialog, NotNowIsKeptTooAndARefusedTicketShowsNothing) {
    {
        Hub hub;
        hub.t.preferences.setInt(data::kNeededPlayKey, 5);
        // Six games are one past the threshold, so this also covers a prompt that is overdue and
        // not exactly due.
        hub.t.preferences.setInt(data::kGamesPlayedKey, 6);
        hub.open();
        hub.t.press("ratingdialogNotNow");
        hub.t.frames(3);
        EXPECT_TRUE(hub.t.log.contains("rating: not now"));
        // Declining is stored as 0 stars. That keeps it apart from a refused request, which leaves
        // no rating file at all.
        EXPECT_EQ(hub.ratingFile()["stars"], 0);
        EXPECT_FALSE(hub.rating.showing());
    }
    Hub hub;
    // The refusal must be set before the scene opens, because the request is made during the
    // opening.
    hub.rating.setRefuseRequests(true);
    hub.t.preferences.setInt(data::kNeededPlayKey, 5);
    hub.t.preferences.setInt(data::kGamesPlayedKey, 5);
    hub.open();
    hub.t.seconds(1);
    // The line is logged although no dialog appears, so it records the attempt and not a visible
    // panel.
    EXPECT_TRUE(hub.t.log.contains("REVIEW PANEL OPENED!"));
    EXPECT_EQ(hub.t.preferences.getInt(data::kNeededPlayKey), 25);  // raised before the answer
    EXPECT_FALSE(hub.rating.showing());
    EXPECT_FALSE(hub.t.folder.exists("/rating.json"));
}

// What the player answers, on top of what an earlier prompt left in rating.json.
struct AnswerCase {
    const char* what;
    const char* earlier;  // the file before the prompt; nullptr: none
    enum Answer { NotNow, Escape, Star2 } answer;
    int starsAfter;
    const char* logged;
};
class RatingAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RatingAnswer, NotNowAndEscapeCloseTheDialogAndNeverWipeAnEarlierRating) {
    const AnswerCase& c = GetParam();
    Hub hub;
    if (c.earlier) {
        ASSERT_TRUE(hub.t.folder.writeText("/rating.json", c.earlier));
    }
    hub.t.preferences.setInt(data::kNeededPlayKey, 5);
    hub.t.preferences.setInt(data::kGamesPlayedKey, 5);
    hub.open();
    ASSERT_TRUE(hub.rating.showing());
    switch (c.answer) {
        case AnswerCase::NotNow: hub.t.press("ratingdialogNotNow"); break;
        case AnswerCase::Escape:
            hub.t.engine().input().keyDown(engine::Key::Escape);
            hub.t.frames(1);
            break;
        case AnswerCase::Star2: hub.t.press("ratingstar2"); break;
    }
    hub.t.seconds(1.5);
    EXPECT_FALSE(hub.rating.showing());
    EXPECT_TRUE(hub.t.log.contains(c.logged));
    EXPECT_EQ(hub.ratingFile()["stars"], c.starsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Hub, RatingAnswer,
    ::testing::Values(
        AnswerCase{"notNowFirstTime", nullptr, AnswerCase::NotNow, 0, "rating: not now"},
        AnswerCase{"notNowKeepsFourStars", R"({"stars":4,"date":"01-02-2024 10:00:00"})", AnswerCase::NotNow, 4,
                   "rating: not now"},
        AnswerCase{"escapeIsNotNow", R"({"stars":5})", AnswerCase::Escape, 5, "rating: not now"},
        AnswerCase{"escapeFirstTime", nullptr, AnswerCase::Escape, 0, "rating: not now"},
        AnswerCase{"notNowOverAnEarlierNotNow", R"({"stars":0})", AnswerCase::NotNow, 0, "rating: not now"},
        AnswerCase{"notNowOverADamagedFile", "{nope", AnswerCase::NotNow, 0, "rating: not now"},
        AnswerCase{"aNewStarReplacesTheOldOne", R"({"stars":4})", AnswerCase::Star2, 2, "rating: 2 stars"}),
    testing::caseName<AnswerCase>);

TEST(RatingDialog, LeavingTheSceneClosesIt) {
    Hub hub;
    hub.t.preferences.setInt(data::kNeededPlayKey, 5);
    hub.t.preferences.setInt(data::kGamesPlayedKey, 5);
    hub.open();
    ASSERT_TRUE(hub.rating.showing());
    hub.open("homescene");
    hub.t.frames(2);
    EXPECT_FALSE(hub.rating.showing());
    // Hiding would not be enough: the dialog's object must no longer be found once another scene
    // is active.
    EXPECT_FALSE(hub.t.engine().find("ratingdialog"));
}

TEST(InternetCheck, WithTheDefaultSettingsNoRequestIsEverMade) {
    Hub hub;
    for (const char* scene : {"homescene", "gamesscene", "shopscene"}) {
        hub.open(scene);
        hub.t.seconds(25);
        EXPECT_FALSE(hub.blocked()) << scene;
    }
    // The client belongs to the hub fixture and outlives the scenes, so this one count covers all
    // three of them.
    EXPECT_EQ(hub.web.requestsSent(), 0u);
}

TEST(InternetCheck, AnAddressOfAnotherSchemeTurnsTheCheckOffWithOneLine) {
    Hub hub(R"({"probeUrl":"file:///etc/passwd"})");
    hub.open();
    hub.t.seconds(25);
    EXPECT_EQ(hub.web.requestsSent(), 0u);
    EXPECT_FALSE(hub.blocked());
    EXPECT_TRUE(hub.t.log.contains("connectivity check off: the probe address is not an http or https address"));
}

TEST(InternetCheck, TheCanvasFollowsTheServerDownThenUp) {
    LocalHttpServer server;
    // The failing status is set before the scene opens, so the very first probe already fails. A
    // 503 is a finished transfer, but it still counts as a failure because it is not below 400.
    server.answer(503);
    Hub hub(R"({"probeUrl":")" + server.url("/ping") + R"("})");
    hub.open("homescene");
    // Within one cycle of the failure.
    EXPECT_TRUE(hub.runUntil([&] { return hub.blocked(); }, 12));
    server.answer(200);
    EXPECT_TRUE(hub.runUntil([&] { return !hub.blocked(); }, 12));
    // "Try again" probes at once, without waiting for the next cycle.
    server.answer(500);
    EXPECT_TRUE(hub.runUntil([&] { return hub.blocked(); }, 12));
    // The count is taken before the press, so a request that arrives during the press itself is
    // still seen as an increase.
    const int before = server.requests();
    hub.t.press("internetcheckRetry");
    EXPECT_TRUE(hub.runUntil([&] { return server.requests() > before; }, 1));
}

TEST(InternetCheck, AHungRequestCountsAsAFailureAndThePauseDoesNotStopTheCycle) {
    Hub hub(R"({"probeUrl":"http://127.0.0.1:9/"})");
    hub.web.setMode(CurlWebClient::Mode::Hang);
    hub.open();
    hub.t.engine().time().timeScale = 0;  // a paused scene still probes on unscaled time
    // The two checks straddle the limit: 0.1 s before it the canvas is hidden, and 0.2 s later,
    // 0.1 s past it, it is shown. The two frames run by open take about 0.03 s, which fits inside
    // that margin.
    hub.t.seconds(services::internetcheck::kTimeoutSeconds - 0.1);
    EXPECT_FALSE(hub.blocked());
    hub.t.seconds(0.2);
    EXPECT_TRUE(hub.blocked());
    hub.web.setMode(CurlWebClient::Mode::Succeed);
    // One whole interval plus a small margin ensures that another probe falls due, and its success
    // has to take the canvas away.
    hub.t.seconds(services::internetcheck::kProbeEverySeconds + 0.1);
    EXPECT_FALSE(hub.blocked());
}

TEST(InternetCheck, AnAnswerAfterItsSceneIsGoneIsDropped) {
    Hub hub(R"({"probeUrl":"http://127.0.0.1:9/"})");
    hub.web.setMode(CurlWebClient::Mode::Fail);
    hub.open();
    auto* check = hub.t.engine().find("internetcheck")->get<services::internetcheck>();
    hub.t.seconds(services::internetcheck::kProbeEverySeconds);  // the next probe is on its way
    // The probe is started right before the scene change so that its answer is still outstanding.
    // The check pointer belongs to the old scene and must not be used after loadScene.
    check->probeNow();
    hub.t.engine().loadScene("demo");
    hub.t.frames(3);  // its answer is run from the queue with the hub gone
    EXPECT_EQ(hub.t.engine().activeScene()->name(), "demo");
}

}  // namespace
}  // namespace pimbo
