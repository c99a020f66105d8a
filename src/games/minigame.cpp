#include "games/minigame.h"

#include <algorithm>
#include <cmath>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "platform/log.h"
#include "platform/save_folder.h"
#include "platform/preferences.h"
#include "platform/screen_sleep.h"
#include "platform/settings.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

namespace {
// The database object must be set and carry a datas component; the result is dereferenced without
// a test.
data::datas& keeperOf(GameObject* database) { return *database->get<data::datas>(); }
}  // namespace

int minigame::coinsFor(int base, int level, CoinFloor floor) {
    // Single precision, as the reward has always been worked out; nearbyint rounds halves to even.
    float multiplier = static_cast<float>(level) / 10.0f + 1.0f;
    // At level 5 the multiplier is 1.5, so a base of 3 gives 4.5, rounds to 4 and doubles to 8,
    // while a base of 5 gives 7.5, 8 and 16. A base of 0 ends as 0, 2 or 1 under
    // ZeroAfterDoubling, OneBeforeDoubling and OneAfterDoubling.
    int coins = static_cast<int>(std::nearbyint(multiplier * static_cast<float>(base)));
    if (floor == CoinFloor::OneBeforeDoubling && coins < 1) coins = 1;
    coins *= 2;
    if (floor == CoinFloor::ZeroAfterDoubling && coins < 0) coins = 0;
    if (floor == CoinFloor::OneAfterDoubling && coins < 1) coins = 1;
    return coins;
}

int minigame::pacedCoins(int coins, const RoundPace& pace) {
    if (pace.coins == 1) return coins;
    return static_cast<int>(std::nearbyint(static_cast<float>(coins) * pace.coins));
}

minigame::EndLook minigame::endLookFor(int score, int best) {
    if (score > best) return {true, 3};
    if (score <= 0) return {false, 0};
    // In whole numbers: two thirds of the best or more.
    return {false, 3LL * score >= 2LL * best ? 2 : 1};
}

void minigame::show(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

void minigame::setScale(GameObject* o, float x) {
    if (o) o->transform.scale = {x, 1, 1};
}

void minigame::playSound(int source, const std::string& clip) {
    // Slot 0 is never played, so a rule entry of 0 means silence, as does a slot the scene left
    // null.
    if (source >= 1 && source <= 6)
        if (AudioSource* s = soundeffectSRC[static_cast<size_t>(source)]) s->playClip(clip);
}

void minigame::playbuttonSound(const std::string& clip) { playSound(1, clip); }

void minigame::start() {
    const auto* settings = engine().service<platform::Settings>();
    pace_ = roundPace(rules_.kind, settings && settings->relaxedTimers());
    paused = true;
    gameison = true;
    if (rules_.kind == GameKind::Timed) time = timertime;
    else endgame = 0;
    if (scoreLabel) show(&scoreLabel->gameObject(), false);
    show(pausebutton, false);
    show(startPanel, true);
    show(inGamePanel, false);
    show(pausepanel, false);
    show(endPanel, false);
    show(secondchancepanel, false);
    show(startingagainpanel, false);
    show(energydrinkshoppanel, false);
    startGame();
    if (panelmusic) panelmusic->play();
    startSequence(decEnergy());
    if (auto* s = engine().services().screenSleep) s->setNeverSleep(true);
    engine().time().timeScale = 0;
}

Sequence minigame::decEnergy() {
    co_await wait(1.0f);
    keeperOf(database).decreaseEnergy(5);
}

bool minigame::startPanelButton(uint64_t id) {
    GameObject* taker = scene().findById(id);
    if (!taker || !taker->get<Button>()) return false;
    for (GameObject* o = taker; o; o = o->parent())
        if (o == startPanel) return true;
    return false;
}

void minigame::update() {
    const Input& input = engine().input();
    // Out of the player's sight every clock of the frame holds: the second-chance window, the
    // starting-again countdown, the end panel's steps. Nothing is spent while nobody looks.
    // A relaxed knock-out game plays slower while the run is live; the frame's own panels (the
    // second chance, the countdown to play again, the end) keep their pace.
    const bool live = firstTouch == 1 && gameison && !startingAgain_ && endgame == 0;
    engine().time().timeScale = paused || !input.focused() ? 0.0f : live ? pace_.play : 1.0f;
    // Enter or Space on the start panel is a first touch too; a press on one of the start panel's
    // buttons (its way back) is not. A press the panel itself or the game's pieces took still is.
    const bool startPanelTook = input.primaryPressed() && input.pressTaker() == PressTaker::Ui && startPanel &&
                                startPanelButton(input.pressTakerId());
    const bool began =
        (input.touchCount() > 0 && input.touch(0).phase == TouchPhase::Began && !startPanelTook) ||
        input.keyPressed(Key::Confirm);
    if (began && firstTouch == 0) {
        if (rules_.logsTouchAndPause) platform::log("touch");
        paused = false;
        firstTouch = 1;
        if (scoreLabel) show(&scoreLabel->gameObject(), true);
        show(pausebutton, true);
        show(inGamePanel, true);
        show(startPanel, false);
        playSound(1, buttonSound);
        if (panelmusic) panelmusic->stop();
        if (AudioSource* m = music()) m->play();
        onFirstTouch();
    }

    // The window out of the player's sight or attention: a game being played, or counting down to
    // play again, goes to its pause panel and stays there until the player continues.
    if (input.focusLost() && firstTouch == 1 && !paused && (gameison || startingAgain_)) pauseGame();

    beforeClock();
    if (rules_.kind == GameKind::Timed) {
        time -= engine().time().deltaTime * pace_.clock;
        // Extra time can put more than the full clock back; the bar never grows past its frame.
        setScale(timerbar, std::clamp(time / timertime, 0.0f, 1.0f));
        if (time < rules_.tiktakBelow && !tiktakplaying && gameison) playtiktakSound();
        if (time < 0) {
            gameison = false;
            ++secondchance;
            SecondChance();
        }
    } else if (!gameison && endgame == 0) {
        ++secondchance;
        SecondChance();
    }
    afterClock();
}

void minigame::playtiktakSound() {
    tiktakplaying = true;
    playSound(rules_.tiktakSource, tiktakSound);
    startSequence(tiktaksoundDelay());
}

Sequence minigame::tiktaksoundDelay() {
    co_await wait(0.5f);
    tiktakplaying = false;
}

void minigame::SecondChance() {
    if (secondchance != 1) return;
    // Once the advertisement has been asked for, the next loss goes straight to the end without a
    // panel.
    if (secondchanceplayed) {
        platform::log(rules_.secondChanceLog);
        if (rules_.kind == GameKind::Timed) {
            ++endgame;
            EndGame();
        } else {
            skipToEndgame();
        }
        return;
    }
    playSound(rules_.loseSource, loseSound);
    startSequence(secondchanceTimer());
    if (scoreLabel) show(&scoreLabel->gameObject(), false);
    show(pausebutton, false);
    if (rules_.secondChanceHidesInGamePanel) show(inGamePanel, false);
    show(secondchancepanel, true);
}

// The countdown is not stopped when the player keeps playing; it runs out behind the game and then
// checks whether it still matters. A timed game is already on again by then. A knock-out game may
// still be in its 3.25 second restart with gameison false, so it needs keepplaychosen, and endgame
// tells it whether the player has already skipped.
Sequence minigame::secondchanceTimer() {
    while (secondchancetime > 0) {
        secondchancetime -= engine().time().deltaTime;
        setScale(secondchancetimerbar, std::max(0.0f, secondchancetime / 5.0f));
        co_await nextFrame();
    }
    platform::log("timerdan girdi la");
    if (rules_.kind == GameKind::Timed) {
        if (!gameison) skipToEndgame();
    } else if (!keepplaychosen && endgame == 0) {
        skipToEndgame();
    }
}

void minigame::showAdKeepPlay() {
    paused = true;
    secondchanceplayed = true;
    if (rules_.kind == GameKind::KnockOut) keepplaychosen = true;
    platform::log("keepplay");
    if (showRewardedAd) showRewardedAd("keepplay");
}

void minigame::noReward(const std::string& purpose) {
    if (purpose != "keepplay" || !secondchanceplayed || !secondchancepanel || !secondchancepanel->activeSelf()) return;
    // The advertisement brought nothing: back to the second-chance panel as it stood, its countdown
    // running again; that advertisement is used up, so its button goes.
    paused = false;
    // Without this, a knock-out countdown would run out and leave the panel open.
    // secondchanceplayed stays true, so the chance itself is not given back.
    keepplaychosen = false;
    show(keepplaybutton, false);
}

void minigame::keepPlay() {
    if (rules_.kind == GameKind::Timed) {
        paused = false;
        gameison = true;
        // Must be above zero, or the same update that follows would count another loss. With
        // timertime at 60, a clock of 10 fills a sixth of the bar.
        time = rules_.keepPlayClock;
        secondchance = 0;
        if (scoreLabel) show(&scoreLabel->gameObject(), true);
        show(pausebutton, true);
        show(inGamePanel, true);
        show(secondchancepanel, false);
        onKeepPlayTimed();
    } else {
        paused = false;
        show(secondchancepanel, false);
        startSequence(keepPlayDelay());
    }
}

Sequence minigame::keepPlayDelay() {
    startingAgain_ = true;
    resetForKeepPlay();
    show(startingagainpanel, true);
    startingagaintext->text = "3";
    co_await wait(1.0f);
    startingagaintext->text = "2";
    co_await wait(1.0f);
    startingagaintext->text = "1";
    co_await wait(1.0f);
    startingagaintext->text = "0";
    co_await wait(0.25f);
    show(startingagainpanel, false);
    startingAgain_ = false;
    gameison = true;
    secondchance = 0;
    if (scoreLabel) show(&scoreLabel->gameObject(), true);
    show(pausebutton, true);
    restoreAfterKeepPlay();
}

void minigame::skipToEndgame() {
    platform::log("skiptoendgame");
    show(secondchancepanel, false);
    if (rules_.kind == GameKind::Timed) ++endgame;
    EndGame();
}

void minigame::EndGame() {
    if (rules_.kind == GameKind::Timed) {
        if (endgame != 1) return;
    } else {
        endgame = 1;
    }
    onEndGame();
    if (scoreLabel) show(&scoreLabel->gameObject(), false);
    show(pausebutton, false);
    show(inGamePanel, false);
    show(endPanel, true);
    if (AudioSource* m = music()) m->stop();
    if (panelmusic) panelmusic->play();
    // The high score, the coins and the experience land together, or not at all.
    platform::SaveBatch together(*engine().services().saveFolder);

    data::datas& keeper = keeperOf(database);
    money += coinBase();
    money = coinsFor(money, keeper.infos.levelinfo, rules_.coinFloor);
    int score = runScore();
    int& best = storedHighScore(keeper.hscores);
    const EndLook look = endLookFor(score, best);
    showEndLook(look);
    startSequence(endgamepanelAnimation(look));
    if (score > best) {
        if (rules_.logsNewHighScore) platform::log("ife girdi");
        best = score;
        keeper.saveHighscoresToJson();
        money *= 2;
        playSound(rules_.endSoundSource, highscoreSound);
    } else {
        playSound(rules_.endSoundSource, gameoverSound);
    }
    money = pacedCoins(money, pace_);
    if (lastscoreLabel) lastscoreLabel->text = fill(tr("score: {n}"), "n", formatNumber(score));
    if (highscoreLabel) highscoreLabel->text = fill(tr("highscore: {n}"), "n", formatNumber(best));
    keeper.saveHighscoresToJson();
    if (coinLabel) coinLabel->text = "+" + formatNumber(money);
    // Twice nothing is nothing: no advertisement is offered for it.
    show(watchad2xbutton, money > 0);
    show(watchad2xtext, money > 0);
    keeper.increaseMoney(money);
    xp = experience();
    platform::log(rules_.scene + " " + std::to_string(xp) + " xp kazanıldı");
    keeper.increaseXp(xp);
    auto& prefs = *engine().services().preferences;
    prefs.setInt(data::kGamesPlayedKey, prefs.getInt(data::kGamesPlayedKey) + 1);
}

namespace {
const Color kStarLit = Color::rgb8(255, 210, 63);
const Color kStarUnlit = Color::rgb8(59, 43, 63, 40);
// A deep rose: it reads on the cream card as plainly as the ink does.
const Color kRecordInk = Color::rgb8(184, 28, 98);
const Color kPanelInk = Color::rgb8(59, 43, 63);
}  // namespace

void minigame::showEndLook(EndLook look) {
    if (endgameTitle) {
        endgameTitle->text = look.record        ? tr("New record!")
                             : look.stars >= 2 ? tr("Well played!")
                             : look.stars == 1 ? tr("Good try!")
                                               : tr("No points this time");
        endgameTitle->color = look.record ? kRecordInk : kPanelInk;
    }
    if (endgamePicture) {
        const Sprite* picture = look.record ? recordSprite : look.stars > 0 ? scoredSprite : noScoreSprite;
        if (picture) endgamePicture->sprite = picture;
    }
    if (highscoreLabel) highscoreLabel->color = look.record ? kRecordInk : kPanelInk;
    // Unlit stars show as hollow places at once; the lit ones come in with the picture.
    for (Image* star : endstars)
        if (star) {
            star->color = kStarUnlit;
            star->gameObject().transform.scale = {1, 1, 1};
        }
}

Sequence minigame::endgamepanelAnimation(EndLook look) {
    if (endPanelImage) colorTo(*endPanelImage, *parseHtmlColor("#00000096"), 0.5f);
    if (endgameImage) endgameImage->transform.scale = {0.3f, 0.3f, 0};
    co_await wait(0.5f);
    show(endgameImage, true);
    if (endgameImage) scaleTo(*endgameImage, {1, 1, 0}, 1.0f, Ease::OutBack);
    for (int n = 0; n < look.stars; ++n) {
        co_await wait(0.2f);
        Image* star = endstars[static_cast<size_t>(n)];
        if (!star) continue;
        star->color = kStarLit;
        star->gameObject().transform.scale = {0.4f, 0.4f, 1};
        scaleTo(star->gameObject(), {1, 1, 1}, 0.35f, Ease::OutBack);
    }
}

void minigame::showAdDoubleMoney() {
    if (showRewardedAd) showRewardedAd("doublemoney");
}

Sequence minigame::doubleMoneyDelay() {
    show(watchad2xbutton, false);
    show(watchad2xtext, false);
    co_await wait(0.5f);
    keeperOf(database).increaseMoney(money);
    if (coinLabel) {
        coinLabel->text = "+" + formatNumber(2 * money);
        scaleTo(coinLabel->gameObject(), {1.3f, 1.3f, 0}, 0.25f);
    }
    playSound(rules_.doubleMoneySource, doublemoneySound);
    co_await wait(0.5f);
    if (coinLabel) scaleTo(coinLabel->gameObject(), {1, 1, 0}, 0.25f);
}

void minigame::pauseGame() {
    if (rules_.logsTouchAndPause) platform::log("pause game");
    AudioSource* m = music();
    if (paused) {
        paused = false;
        if (pausebuttonimage) pausebuttonimage->sprite = pausesprite;
        show(pausepanel, false);
        if (m) m->resume();
        if (rules_.pauseTogglesInGamePanel) show(inGamePanel, true);
    } else {
        paused = true;
        if (pausebuttonimage) pausebuttonimage->sprite = continuesprite;
        show(pausepanel, true);
        if (m) m->pause();
        if (rules_.pauseTogglesInGamePanel) show(inGamePanel, false);
    }
}

void minigame::playAgain() {
    if (rules_.playAgainUnpauses) {
        paused = false;
        engine().time().timeScale = 1;
    }
    engine().tweens().killAll();
    if (keeperOf(database).infos.energyinfo >= rules_.playAgainEnergy)
        engine().loadScene(rules_.scene);
    else
        openEnergyDrinkShop(0);
}

void minigame::mainMenu() {
    paused = false;
    // The time scale belongs to the engine rather than this scene, so it is restored here instead
    // of being left to another update.
    engine().time().timeScale = 1;
    engine().tweens().killAll();
    engine().loadScene("gamesscene");
}

void minigame::openEnergyDrinkShop(int whichtext) {
    show(energydrinkshoppanel, true);
    if (whichtext == 1) show(energytext, true);
    else if (whichtext == 0) show(noenergytext, true);
}

void minigame::closeEnergyDrinkShop() {
    // Hides both texts, since which one was opened is not remembered.
    show(energydrinkshoppanel, false);
    show(noenergytext, false);
    show(energytext, false);
}

}  // namespace pimbo::games
