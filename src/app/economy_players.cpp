#include "app/economy_players.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "games/game1/game1.h"
#include "games/game2/game2charactercontroller.h"
#include "games/game2/game2obstaclecontroller.h"
#include "games/game3/game3.h"
#include "games/game4/game4.h"
#include "games/game5/game5branch.h"
#include "games/game5/game5branchcontroller.h"
#include "games/game6/game6head.h"
#include "games/game6/game6manager.h"

namespace pimbo::app {

using engine::Engine;
using engine::GameObject;
using engine::Input;
using engine::Vec2;
using engine::Vec3;

void Player::step(Engine& engine, games::minigame& game) {
    now_ = engine.time().unscaledTime;
    look(engine, game, now_);
    Input& input = engine.input();
    // Due actions in the order they were decided.
    std::stable_sort(queue_.begin(), queue_.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    size_t done = 0;
    while (done < queue_.size() && queue_[done].at <= now_) queue_[done++].act(input);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(done));
}

void Player::later(double delay, std::function<void(Input&)> act) { queue_.push_back({now_ + delay, std::move(act)}); }

void Player::tapAt(double delay, Vec2 screen) {
    later(delay, [screen](Input& in) { in.pointerDown(screen); });
    later(delay + 2.0 / 60, [screen](Input& in) { in.pointerUp(screen); });
}

// The draws are made here from the generator's raw numbers, whose sequence the language fixes,
// rather than by the library's distributions, which differ between standard libraries: the same
// seed plays the same rounds in the desktop and the browser build.
double Player::unit() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }

double Player::normal() {
    const double u = 1.0 - unit();  // (0, 1]
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979323846 * unit());
}

double Player::reaction() {
    return std::max(human_.reactionSeconds + human_.reactionSpread * normal(), human_.reactionSeconds * 0.5);
}

float Player::aimed(float x) { return x + human_.aimUnits * static_cast<float>(normal()); }

bool Player::slip() { return unit() < human_.slipChance; }

int Player::pick(int n) { return n <= 1 ? 0 : std::min(static_cast<int>(unit() * n), n - 1); }

double Player::uniform(double a, double b) { return a + (b - a) * unit(); }

namespace {

Vec2 toScreen(Engine& e, Vec3 world) { return e.activeScene()->camera.worldToScreen(world); }

// Game 1: the finger stays on the screen and slides under the item about to land, at a finger's
// speed. It goes for the food or extra time that lands first and that it can still reach, and
// keeps out from under a bomb; a slip chases the wrong item.
class CatchPlayer final : public Player {
public:
    using Player::Player;

protected:
    void look(Engine& e, games::minigame& game, double now) override {
        auto& g = dynamic_cast<games::game1&>(game);
        GameObject& pet = g.gameObject();
        const float petY = pet.worldPosition().y;
        if (!holding_) {
            holding_ = true;
            fingerX_ = pet.worldPosition().x;
            later(reaction(), [this, &e](Input& in) { in.pointerDown(toScreen(e, {fingerX_, -3.0f, 0})); });
        }
        if (now >= nextLook_) {
            nextLook_ = now + reaction();
            choose(e, g, petY);
        }
        // The finger moves toward where it aims, no faster than a hand slides on glass.
        const float step = kFingerSpeed / 60.0f;
        fingerX_ += std::clamp(targetX_ - fingerX_, -step, step);
        const Vec2 at = toScreen(e, {fingerX_, -3.0f, 0});
        later(0, [at](Input& in) { in.pointerMove(at); });
    }

private:
    static constexpr float kFingerSpeed = 7.0f;  // world units a second

    // Seconds until an item at height y falling at speed vy (< 0 down) reaches the pet's height.
    static float landsIn(float y, float vy, float petY, float gravity) {
        const float drop = y - petY;
        if (drop <= 0) return 0;
        const float v = -vy;
        return (-v + std::sqrt(v * v + 2 * gravity * drop)) / gravity;
    }

    void choose(Engine& e, games::game1& g, float petY) {
        struct Seen {
            float x, t;
            bool bomb;
        };
        std::vector<Seen> items;
        const float gravity = -e.physics().gravity().y;
        for (auto& o : e.activeScene()->objects()) {
            if (!o->activeInHierarchy() || o->destroyed()) continue;
            if (o->tag != "food" && o->tag != "bomb" && o->tag != "extratime") continue;
            const Vec3 at = o->worldPosition();
            if (at.y < petY - 0.2f) continue;
            auto* body = o->get<engine::Rigidbody>();
            const float gs = body ? body->gravityScale : 1.0f;
            const float vy = body ? body->velocity().y : 0.0f;
            items.push_back({at.x, landsIn(at.y, vy, petY, std::max(gravity * gs, 0.1f)), o->tag == "bomb"});
        }
        const float from = fingerX_;
        const Seen* best = nullptr;
        std::vector<const Seen*> wanted;
        for (const Seen& s : items) {
            if (s.bomb) continue;
            if (std::fabs(s.x - from) > kFingerSpeed * s.t + 0.4f) continue;  // out of reach
            wanted.push_back(&s);
            if (!best || s.t < best->t) best = &s;
        }
        if (!wanted.empty() && slip()) best = wanted[static_cast<size_t>(pick(static_cast<int>(wanted.size())))];
        float aim = best ? aimed(best->x) : targetX_;
        // Out from under a bomb that lands soon.
        for (const Seen& s : items)
            if (s.bomb && s.t < 1.0f && std::fabs(s.x - aim) < 0.8f) aim = s.x + (aim >= s.x ? 1.0f : -1.0f);
        targetX_ = std::clamp(aim, g.minPetX, g.maxPetX);
    }

    bool holding_ = false;
    float fingerX_ = 0, targetX_ = 0;
    double nextLook_ = 0;
};

// Game 2: taps to keep the pet around the middle of the next gap, judging from where it is and
// how it moves; late by a reaction, with the gap's middle judged a little off, and now and then a
// tap too many.
class FlyPlayer final : public Player {
public:
    using Player::Player;

protected:
    void look(Engine& e, games::minigame& game, double now) override {
        auto& g = dynamic_cast<games::game2obstaclecontroller&>(game);
        if (!g.pimbobird || !g.gameison) return;
        const Vec3 pet = g.pimbobird->worldPosition();
        auto* body = g.pimbobird->get<engine::Rigidbody>();
        const float vy = body ? body->velocity().y : 0.0f;
        // The next gap ahead of the pet; a new one is taken in a reaction after it is seen.
        float gapY = 0;
        float nearest = std::numeric_limits<float>::max();
        engine::ObjectId gapId = 0;
        for (auto& o : e.activeScene()->objects()) {
            if (o->tag != "obstacle" || o->destroyed()) continue;
            const Vec3 at = o->worldPosition();
            if (at.x < pet.x - 0.8f || at.x >= nearest) continue;
            nearest = at.x;
            gapY = at.y;
            gapId = o->id();
        }
        if (gapId != gapId_) {
            gapId_ = gapId;
            const float judged = aimed(gapY);
            later(reaction(), [this, judged](Input&) { judged_ = judged; });
        }
        // A tap on its way is waited for: the next is judged from what it did.
        if (now < tapsFrom_ || tapDue_ > now) return;
        // The pet's fall is a rhythm the player times its taps to, so a tap lands near the moment
        // planned, off by the timing of a finger rather than by a whole reaction. A flap lifts the
        // pet about a unit: it taps half of that under the middle of the gap.
        const float gravity = -e.physics().gravity().y * (body ? body->gravityScale : 1.0f);
        const float below = pet.y - (judged_ - 0.48f);
        const float crossIn =
            below <= 0 ? 0.0f : (vy + std::sqrt(vy * vy + 2 * gravity * below)) / std::max(gravity, 0.1f);
        if (crossIn > 0.1f) return;
        const double wait = std::max(0.0, crossIn + human().timingSpread * normal());
        tapAt(wait, {270, 600});
        // Now and then the finger taps twice.
        if (slip()) tapAt(wait + 0.16, {270, 600});
        tapDue_ = now + wait;
        tapsFrom_ = now + wait + 0.12;
    }

private:
    double tapsFrom_ = 0, tapDue_ = 0;
    engine::ObjectId gapId_ = 0;
    float judged_ = 0;
};

// Game 3: leans toward the platform it means to land on next, the nearest one above that a
// bounce reaches, read off the screen as it bounces; a lean a little off where it means, late by
// a reaction; a slip leans toward another one.
class JumpPlayer final : public Player {
public:
    using Player::Player;

protected:
    void look(Engine& e, games::minigame& game, double now) override {
        auto& g = dynamic_cast<games::game3platformcontroller&>(game);
        if (!g.pimbo || !g.gameison) return;
        const Vec3 pet = g.pimbo->worldPosition();
        if (now >= nextLook_) {
            nextLook_ = now + reaction() * 0.5;
            // Where the bounce will come down: the highest platform under its top, one not yet
            // landed on if there is one (it scores).
            auto* body = g.pimbo->get<engine::Rigidbody>();
            const float vy = body ? body->velocity().y : 0.0f;
            const float gravity = -e.physics().gravity().y * (body ? body->gravityScale : 1.0f);
            const float top = pet.y + (vy > 0 ? vy * vy / (2 * std::max(gravity, 0.1f)) : 0.0f);
            struct Seen {
                Vec3 at;
                engine::ObjectId id;
            };
            std::vector<Seen> fresh, used;
            for (auto& o : e.activeScene()->objects()) {
                auto* p = o->get<games::game3platform>();
                if (!p || p->usedUp || o->destroyed() || !o->activeInHierarchy()) continue;
                const Vec3 at = o->worldPosition();
                if (at.y > top - 0.3f || at.y < pet.y - 8.0f) continue;
                (p->touched ? used : fresh).push_back({at, o->id()});
            }
            auto highest = [](std::vector<Seen>& v) {
                return *std::max_element(v.begin(), v.end(), [](const Seen& a, const Seen& b) { return a.at.y < b.at.y; });
            };
            std::vector<Seen> all = fresh;
            all.insert(all.end(), used.begin(), used.end());
            if (!all.empty()) {
                Seen aim = !fresh.empty() ? highest(fresh) : highest(used);
                // A fresh one far under a used one is out of reach of this bounce.
                if (!fresh.empty() && !used.empty() && highest(used).at.y > aim.at.y + 1.0f && vy < 0) aim = highest(used);
                // A new aim is taken a reaction later, now and then the wrong one; a sliding platform
                // is then followed by eye. A lean of the phone lands coarser than a finger.
                if (aim.id != chosenId_) {
                    chosenId_ = aim.id;
                    if (slip()) aim = all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
                    const float off = human().leanUnits * static_cast<float>(normal());
                    later(reaction(), [this, id = aim.id, off](Input&) {
                        targetId_ = id;
                        offset_ = off;
                    });
                }
            }
        }
        if (GameObject* t = targetId_ ? e.activeScene()->findById(targetId_) : nullptr)
            goal_ = t->worldPosition().x + offset_;
        const float lean = std::clamp((goal_ - pet.x) * 0.8f, -1.0f, 1.0f);
        later(0, [lean](Input& in) { in.setTilt(lean); });
    }

private:
    double nextLook_ = 0;
    float goal_ = 0, offset_ = 0;
    engine::ObjectId targetId_ = 0, chosenId_ = 0;
};

// Game 4: looks over the layout, counts the two colours and turns the heads of the fewer one, one
// tap after another; a slip taps a head of the other colour. Taps land a little off the head.
class FlipPlayer final : public Player {
public:
    using Player::Player;

protected:
    void look(Engine& e, games::minigame& game, double now) override {
        auto& g = dynamic_cast<games::game4manager&>(game);
        if (!g.gameison || g.paused || pending() || now < nextTap_) return;
        std::vector<GameObject*> ones, twos;
        for (GameObject* o : g.headlist) {
            auto* h = o ? o->get<games::game4head>() : nullptr;
            if (!h || !o->activeInHierarchy()) continue;
            (h->color1 ? ones : twos).push_back(o);
        }
        if (ones.empty() || twos.empty()) return;
        const bool layoutNew = g.layoutnum != layout_;
        layout_ = g.layoutnum;
        auto& fewer = ones.size() <= twos.size() ? ones : twos;
        auto& more = ones.size() <= twos.size() ? twos : ones;
        auto& from = slip() ? more : fewer;
        GameObject* head = from[static_cast<size_t>(pick(static_cast<int>(from.size())))];
        const Vec3 at = head->worldPosition();
        // A new layout is taken in first; each tap after that is a look and a move of the finger.
        const double wait = layoutNew ? reaction() + 0.3 : reaction() * 0.8 + 0.15;
        tapAt(wait, toScreen(e, {aimed(at.x), aimed(at.y), 0}));
        nextTap_ = now + wait + 3.0 / 60;
    }

private:
    int layout_ = -1;
    double nextTap_ = 0;
};

// Game 5: once on a branch, reads the row above and jumps to its solid side, or else its fragile
// one, never on purpose to a bomb or an empty side; a slip jumps to the other side.
class ClimbPlayer final : public Player {
public:
    using Player::Player;

protected:
    void look(Engine& e, games::minigame& game, double now) override {
        auto& g = dynamic_cast<games::game5branchcontroller&>(game);
        if (!g.canJump() || pending() || now < nextJump_) return;
        const float rowY = g.nextpos.y + g.rowStep;
        games::branchs left = games::branchs::nobranch, right = games::branchs::nobranch;
        games::branchs held = games::branchs::branchsolid;
        for (auto& o : e.activeScene()->objects()) {
            auto* b = o->get<games::game5branch>();
            if (!b || o->destroyed()) continue;
            const Vec3 at = o->worldPosition();
            if (std::fabs(at.y - g.nextpos.y) < 0.5f && (at.x < 0) == (g.nextpos.x < 0)) held = b->branchKind;
            if (std::fabs(at.y - rowY) > 0.5f) continue;
            (at.x < 0 ? left : right) = b->branchKind;
        }
        auto rank = [](games::branchs k) {
            return k == games::branchs::branchsolid ? 0 : k == games::branchs::branchfragile ? 1 : 2;
        };
        bool goLeft = rank(left) <= rank(right);
        if (rank(left) == rank(right)) goLeft = pick(2) == 0;
        // Nothing hurries a pet on a solid branch: the player takes a second look and rarely goes
        // wrong. On a fragile one it must be off within a moment, and slips as a hurried player does.
        const bool hurried = held == games::branchs::branchfragile;
        if (hurried ? slip() : unit() < human().slipChance / 4) goLeft = !goLeft;
        const engine::Key key = goLeft ? engine::Key::Left : engine::Key::Right;
        // The row comes into view as the last jump starts: it is read during that jump, so the
        // press comes a reaction after that one, or at once if the jump took longer.
        const double wait = std::max(0.0, lastPress_ + reaction() + (hurried ? 0.0 : 0.35) - now);
        later(wait, [key](Input& in) { in.keyDown(key); });
        nextJump_ = now + wait + 1.0 / 60;
        lastPress_ = now + wait;
    }

private:
    double nextJump_ = 0, lastPress_ = 0;
};

// Game 6: searches the board for a group of three or more of one colour and taps one of its
// heads; the bigger a group, the sooner it catches the eye. A slip taps a head of a smaller group.
class PopPlayer final : public Player {
public:
    using Player::Player;

protected:
    void look(Engine& e, games::minigame& game, double now) override {
        auto& g = dynamic_cast<games::game6manager&>(game);
        if (!g.gameison || g.paused || pending() || now < nextTap_) return;
        constexpr int R = games::game6manager::kRows, C = games::game6manager::kColumns;
        std::array<std::array<int, C>, R> group{};
        for (auto& row : group) row.fill(-1);
        std::vector<std::vector<std::pair<int, int>>> groups;
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                if (group[r][c] >= 0 || !g.headAt(r, c)) continue;
                const int colour = g.headAt(r, c)->colourIndex;
                std::vector<std::pair<int, int>> cells{{r, c}};
                group[r][c] = static_cast<int>(groups.size());
                for (size_t k = 0; k < cells.size(); ++k) {
                    const auto [cr, cc] = cells[k];
                    for (auto [dr, dc] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nr = cr + dr, nc = cc + dc;
                        games::game6head* n = g.headAt(nr, nc);
                        if (!n || group[nr][nc] >= 0 || n->colourIndex != colour) continue;
                        group[nr][nc] = group[r][c];
                        cells.push_back({nr, nc});
                    }
                }
                groups.push_back(std::move(cells));
            }
        std::vector<size_t> big, small;
        for (size_t i = 0; i < groups.size(); ++i) (groups[i].size() >= 3 ? big : small).push_back(i);
        if (big.empty()) return;
        size_t chosen;
        if (slip() && !small.empty()) {
            chosen = small[static_cast<size_t>(pick(static_cast<int>(small.size())))];
        } else {
            // The eye lands on a group at random, bigger ones more often.
            double total = 0;
            for (size_t i : big) total += static_cast<double>(groups[i].size());
            double at = uniform(0, total);
            chosen = big.back();
            for (size_t i : big) {
                at -= static_cast<double>(groups[i].size());
                if (at <= 0) {
                    chosen = i;
                    break;
                }
            }
        }
        const auto& cells = groups[chosen];
        const auto [r, c] = cells[static_cast<size_t>(pick(static_cast<int>(cells.size())))];
        const Vec3 at = g.headAt(r, c)->gameObject().worldPosition();
        // Searching a fresh board takes longer than the next group beside the last.
        const double wait = reaction() + uniform(0.15, 0.45);
        tapAt(wait, toScreen(e, {aimed(at.x), aimed(at.y), 0}));
        nextTap_ = now + wait + g.fallTime + 3.0 / 60;
    }

private:
    double nextTap_ = 0;
};

}  // namespace

std::unique_ptr<Player> makePlayer(int number, std::uint64_t seed, Human human) {
    switch (number) {
        case 1: return std::make_unique<CatchPlayer>(seed, human);
        case 2: return std::make_unique<FlyPlayer>(seed, human);
        case 3: return std::make_unique<JumpPlayer>(seed, human);
        case 4: return std::make_unique<FlipPlayer>(seed, human);
        case 5: return std::make_unique<ClimbPlayer>(seed, human);
        case 6: return std::make_unique<PopPlayer>(seed, human);
        default: return nullptr;
    }
}

}  // namespace pimbo::app
