#include "data/datas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "platform/builtin_texts.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/save_folder.h"
#include "platform/texts.h"

namespace pimbo::data {

namespace {

using platform::log;

// Everything that tells one record's file apart from another's.
struct RecordFile {
    std::string_view file;          // in the save folder
    std::string_view builtin;       // the built-in default text
    std::string_view loadedLine;
    std::string_view savedLine;
    std::string_view firstRunLine;
    std::string_view what;          // the record, in the lines about broken files
};

constexpr RecordFile kInfosFile{"/infos.json", "infos", "infos loaded", "infos saved", "il kez yüklendi infos", "infos"};
constexpr RecordFile kFoodCountFile{"/foodcount.json", "foodcount", "foodcount loaded", "foodcount saved",
                                    "il kez yüklendi foodcount", "foodcount"};
constexpr RecordFile kHighscoresFile{"/highscores.json", "highscores", "highscores loaded", "highscores saved",
                                     "il kez yüklendi higscores", "highscores"};
constexpr RecordFile kBuyedItemsFile{"/buyeditems.json", "buyeditems", "buyed items loaded", "buyed items saved",
                                     "il kez yüklendi buyeditems", "buyeditems"};

// The addFoodCount lines, by food kind.
constexpr std::string_view kFoodAddedLines[kFoodKinds] = {
    "apple  arttıııı",  "watermelon  arttıııı", "avokado  arttıııı", "babnana  arttıııı",    "choco  arttıııı",
    "cake  arttıııı",   "pizza  arttıııı",      "burger  arttıııı",  "energydrik  arttıııı",
};

std::string bare(std::string_view file) { return std::string(file.substr(file.front() == '/' ? 1 : 0)); }

// The record as the built-in default text gives it (a fresh record if the text were ever missing).
template <class R>
R defaultRecord(const RecordFile& f) {
    R r;
    if (auto text = builtinText(f.builtin)) fromJson(*text, r);
    return r;
}

template <class R>
bool writeRecord(platform::SaveFolder& folder, const RecordFile& f, const R& r, const OtherKeys& others) {
    if (!folder.writeText(f.file, withOtherKeys(toJson(r), others))) {
        log(bare(f.file) + " could not be written; the change is kept in memory only");
        return false;
    }
    log(f.savedLine);
    return true;
}

// What opening a file came to.
struct Opened {
    bool useDefault = false;  // nothing of the file could be used
    bool write = false;       // the file is set aside: the record is written in its place
};

// Reads a file over the built-in default, so that a missing key takes the default's value, and so
// does a value of the wrong type: the other values of the file are kept. A file that cannot be
// used in full is set aside, never deleted; one line says what happened.
template <class R>
Opened readRecord(platform::SaveFolder& folder, const RecordFile& f, R& into, OtherKeys& others) {
    std::string why;
    bool partly = false;
    others = {};
    if (auto text = folder.readText(f.file)) {
        R r = defaultRecord<R>(f);
        ReadResult read = fromJson(*text, r, &why);
        others = otherKeys<R>(*text);
        bool rewrite = false;
        if (!others.dropped.empty()) {
            std::string names;
            for (const std::string& name : others.dropped) names += (names.empty() ? "" : ", ") + name;
            log(bare(f.file) + ": keys too big to be the game's are dropped (" + platform::excerpt(names, 200) + ")");
            rewrite = true;  // so that they are not read again at every start
        }
        if (read) {
            into = std::move(r);
            return {.write = rewrite};
        }
        if (read.object) {
            into = std::move(r);
            partly = true;
        }
    } else if (auto what = folder.notAFile(f.file)) {
        why = "it is " + *what + ", not a file";
    } else {
        why = folder.exists(f.file) ? "the file cannot be opened" : "the file is missing";
    }

    std::string line = bare(f.file) + (partly ? " could not be read in full (" : " could not be read (") + why + "); ";
    Opened opened{.useDefault = !partly, .write = true};
    if (auto aside = folder.keepAside(f.file, "corrupt")) {
        line += "kept as " + bare(*aside) + "; ";
    } else if (folder.exists(f.file) || folder.notAFile(f.file)) {
        // It could not be moved: leave it where it is rather than write over it.
        line += "it could not be kept aside, so it is left as it is; ";
        opened.write = false;
    }
    log(line + (partly ? "the other values are kept" : "starting " + std::string(f.what) + " from the defaults"));
    return opened;
}

// Keeps `value` within [low, high]; notes what it was when it was not.
void bound(int32_t& value, int32_t low, int32_t high, const char* key, std::string& notes) {
    const int32_t was = value;
    value = std::clamp(value, low, high);
    if (value != was) notes += (notes.empty() ? "" : ", ") + std::string(key) + " " + std::to_string(was) + " → " + std::to_string(value);
}

// Values the game bounds, brought within their bounds as they are read: a hand-edited or damaged
// file cannot make the sums overflow or a gauge show what it has no picture for.
constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
std::string bounded(information& r) {
    std::string notes;
    bound(r.levelinfo, 0, kMost, "levelinfo", notes);
    bound(r.xpinfo, 0, kMost, "xpinfo", notes);
    bound(r.moneyinfo, 0, kMost, "moneyinfo", notes);
    bound(r.energyinfo, 0, 100, "energyinfo", notes);
    bound(r.hungerinfo, 0, 100, "hungerinfo", notes);
    return notes;
}
std::string bounded(foodcount& r) {
    std::string notes;
    for (int kind = 0; kind < kFoodKinds; ++kind) bound(*r.count(kind), 0, kMost, "a food count", notes);
    const auto noKind = [](int32_t kind) { return kind < 0 || kind >= kFoodKinds; };
    if (const auto dropped = std::erase_if(r.foodout, noKind))
        notes += (notes.empty() ? "" : ", ") + std::to_string(dropped) + " foodout entries that are no food kind dropped";
    return notes;
}
std::string bounded(highscores& r) {
    std::string notes;
    for (int32_t* score : {&r.game1highscore, &r.game2highscore, &r.game3highscore, &r.game4highscore,
                           &r.game5highscore, &r.game6highscore})
        bound(*score, 0, kMost, "a high score", notes);
    return notes;
}
std::string bounded(buyeditems& r) {
    std::string notes;
    for (int32_t& cell : r.fields) bound(cell, 0, 3, "an item's state", notes);
    return notes;
}

// A load operation: the file's record, with the default for what cannot be used (written at once
// when the broken file is safely aside), then the load line.
template <class R, class Save>
void reload(platform::SaveFolder& folder, const RecordFile& f, R& record, OtherKeys& others, Save save) {
    Opened opened = readRecord(folder, f, record, others);
    if (opened.useDefault) record = defaultRecord<R>(f);
    if (std::string notes = bounded(record); !notes.empty()) {
        log(bare(f.file) + ": values out of bounds brought within them (" + platform::excerpt(notes, 200) + ")");
        opened.write = true;
    }
    if (opened.write) save();
    log(f.loadedLine);
}

// Sums in 64 bits and keeps the result within 32 bits (money and experience have no upper bound,
// but the field cannot hold more).
int32_t saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t clampPercent(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 100)); }

void setGauge(engine::Image* image, int value, const engine::Sprite* const (&pictures)[6]) {
    if (!image) return;
    if (const engine::Sprite* s = gaugePicture(value, pictures)) image->sprite = s;
}

void setNumber(engine::Text* label, int value) {
    if (!label) return;
    // Formatted into a small buffer, so an unchanged number costs no allocation and no re-render.
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", value);
    std::string_view text(digits, static_cast<size_t>(n));
    // From four digits on, the language's own grouping (1.234 in German).
    if (value >= 1000 || value <= -1000) {
        const std::string grouped = formatNumber(value);
        if (label->text != grouped) label->text = grouped;
        return;
    }
    if (label->text != text) label->text.assign(text);
}

}  // namespace

// ---- Opening the save state ---------------------------------------------------------------------

void datas::start() {
    platform::SaveFolder& folder = *engine().services().saveFolder;

    // Each record: load its file; on the first run create the file from the default, then load it.
    auto open = [&](const RecordFile& f, auto& record, auto load, auto save, auto beforeSave) {
        // Something else in the file's place (a folder) is no first run: the load says what it is
        // and keeps it aside; the other files' progress stays.
        if (folder.exists(f.file) || folder.notAFile(f.file)) {
            (this->*load)();
            return;
        }
        record = defaultRecord<std::decay_t<decltype(record)>>(f);
        beforeSave();
        (this->*save)();
        if (folder.exists(f.file)) (this->*load)();
        log(f.firstRunLine);
    };
    auto nothing = [] {};

    open(kInfosFile, infos, &datas::loadInfosFromJson, &datas::saveInfosToJson, [this] { newPlayer = true; });
    open(kFoodCountFile, foodCount, &datas::loadFoodCountFromJson, &datas::saveFoodCountToJson, nothing);
    // Foods still out when the game last stopped (no quit step ran, or one was at the pet's mouth):
    // each goes back into the fridge.
    if (!foodCount.foodout.empty()) {
        const size_t back = foodCount.foodout.size();
        for (int32_t kind : foodCount.foodout) *foodCount.count(kind) = saturated(int64_t{*foodCount.count(kind)} + 1);
        foodCount.foodout.clear();
        saveFoodCountToJson();
        log("put back in the fridge: " + std::to_string(back) + (back == 1 ? " food" : " foods") +
            " left out when the game stopped");
    }
    open(kHighscoresFile, hscores, &datas::loadHighscoresFromJson, &datas::saveHighscoresToJson, nothing);
    // The save takes its values from the matrix, so the matrix must exist first.
    open(kBuyedItemsFile, bitems, &datas::loadBuyedItemsFromJson, &datas::saveBuyedItemsToJson,
         [this] { buildMatrix(); });

    for (int kind = 0; kind < kFoodKinds; ++kind) foodList.push_back(*foodCount.count(kind));
}

void datas::update() {
    if (gosterge) panelSet();
}

// ---- Loads and saves ----------------------------------------------------------------------------

void datas::loadInfosFromJson() {
    reload(*engine().services().saveFolder, kInfosFile, infos, others_[0], [this] { saveInfosToJson(); });
}

void datas::saveInfosToJson() { writeRecord(*engine().services().saveFolder, kInfosFile, infos, others_[0]); }

void datas::loadFoodCountFromJson() {
    reload(*engine().services().saveFolder, kFoodCountFile, foodCount, others_[1], [this] { saveFoodCountToJson(); });
}

void datas::saveFoodCountToJson() { writeRecord(*engine().services().saveFolder, kFoodCountFile, foodCount, others_[1]); }

void datas::loadHighscoresFromJson() {
    reload(*engine().services().saveFolder, kHighscoresFile, hscores, others_[2], [this] { saveHighscoresToJson(); });
}

void datas::saveHighscoresToJson() { writeRecord(*engine().services().saveFolder, kHighscoresFile, hscores, others_[2]); }

void datas::loadBuyedItemsFromJson() {
    reload(*engine().services().saveFolder, kBuyedItemsFile, bitems, others_[3], [this] {
        buildMatrix();  // the save writes the matrix
        saveBuyedItemsToJson();
    });
    buildMatrix();
}

void datas::saveBuyedItemsToJson() {
    // Only the first n columns of a row with n fields are read.
    for (size_t r = 0; r < kItemGroups.size() && r < buyeditemslist.size(); ++r) {
        const auto& row = buyeditemslist[r];
        int n = std::min(kItemGroups[r].count, static_cast<int>(row.size()));
        for (int c = 0; c < n; ++c) bitems.cell(static_cast<int>(r), c) = row[static_cast<size_t>(c)];
    }
    writeRecord(*engine().services().saveFolder, kBuyedItemsFile, bitems, others_[3]);
}

void datas::buildMatrix() {
    buyeditemslist.clear();
    for (size_t r = 0; r < kItemGroups.size(); ++r) {
        std::vector<int> row;
        row.reserve(static_cast<size_t>(kItemGroups[r].count));
        for (int c = 0; c < kItemGroups[r].count; ++c) row.push_back(bitems.cell(static_cast<int>(r), c));
        buyeditemslist.push_back(std::move(row));
    }
}

// ---- Operations ---------------------------------------------------------------------------------

void datas::increaseXp(int xp) {
    infos.xpinfo = saturated(int64_t{infos.xpinfo} + xp);
    int64_t threshold = int64_t{infos.levelinfo} * 10 + 100;  // with the level before this call
    if (infos.xpinfo >= threshold) {
        infos.xpinfo = saturated(infos.xpinfo - threshold);
        increaseLevel();
    }
    saveInfosToJson();
    log("xp: " + std::to_string(infos.xpinfo));
}

void datas::increaseLevel() {
    infos.levelinfo = saturated(int64_t{infos.levelinfo} + 1);
    saveInfosToJson();
    log("level: " + std::to_string(infos.levelinfo));
}

void datas::increaseMoney(int moneyfigure) {
    infos.moneyinfo = std::max(0, saturated(int64_t{infos.moneyinfo} + moneyfigure));
    saveInfosToJson();
}

void datas::decreaseMoney(int moneyfigure) {
    infos.moneyinfo = std::max(0, saturated(int64_t{infos.moneyinfo} - moneyfigure));
    saveInfosToJson();
}

void datas::increaseEnergy(int energypercent) {
    infos.energyinfo = clampPercent(int64_t{infos.energyinfo} + energypercent);
    saveInfosToJson();
}

void datas::decreaseEnergy(int energypercent) {
    infos.energyinfo = clampPercent(int64_t{infos.energyinfo} - energypercent);
    saveInfosToJson();
}

void datas::increaseHunger(int hungerPoint) {
    infos.hungerinfo = clampPercent(int64_t{infos.hungerinfo} + hungerPoint);
    saveInfosToJson();
}

void datas::addFoodCount(int whichfood) {
    if (int32_t* count = foodCount.count(whichfood)) {
        *count = saturated(int64_t{*count} + 1);
        log(kFoodAddedLines[whichfood]);
    }
    saveFoodCountToJson();
}

void datas::reduceFoodCount(int whichfood) {
    if (int32_t* count = foodCount.count(whichfood); count && *count > 0) --*count;
    saveFoodCountToJson();
}

void datas::takeOutFood(int whichfood) {
    int32_t* count = foodCount.count(whichfood);
    if (count && *count > 0 && foodCount.foodout.size() < foodcount::kMostOut) {
        --*count;
        foodCount.foodout.push_back(whichfood);
    }
    saveFoodCountToJson();
}

void datas::putBackFood(int whichfood) {
    auto out = std::find(foodCount.foodout.begin(), foodCount.foodout.end(), whichfood);
    if (out == foodCount.foodout.end()) return;  // not the fridge's: nothing to put back
    foodCount.foodout.erase(out);
    int32_t* count = foodCount.count(whichfood);
    *count = saturated(int64_t{*count} + 1);
    saveFoodCountToJson();
}

void datas::foodEaten(int whichfood) {
    auto out = std::find(foodCount.foodout.begin(), foodCount.foodout.end(), whichfood);
    if (out == foodCount.foodout.end()) return;
    foodCount.foodout.erase(out);
    saveFoodCountToJson();
}

// ---- Status panel -------------------------------------------------------------------------------

const engine::Sprite* gaugePicture(int value, const engine::Sprite* const (&pictures)[6]) {
    if (value >= 80 && value <= 100) return pictures[0];
    if (value >= 60 && value < 80) return pictures[1];
    if (value >= 40 && value < 60) return pictures[2];
    if (value >= 20 && value < 40) return pictures[3];
    if (value >= 1 && value < 20) return pictures[4];
    if (value == 0) return pictures[5];
    return nullptr;
}

void datas::panelSet() {
    setNumber(levelText, infos.levelinfo);
    setNumber(moneyText, infos.moneyinfo);
    const engine::Sprite* energy[6] = {energy100, energy80, energy60, energy40, energy20, energy0};
    const engine::Sprite* hunger[6] = {hunger100, hunger80, hunger60, hunger40, hunger20, hunger0};
    setGauge(energyButton, infos.energyinfo, energy);
    setGauge(hungerButton, infos.hungerinfo, hunger);
}

// ---- Finding and authoring the keeper -----------------------------------------------------------

datas* datas::of(engine::Scene& scene) {
    engine::GameObject* database = scene.find("database");
    return database ? database->get<datas>() : nullptr;
}

datas& addKeeper(engine::Scene& scene) { return scene.create("database").add<datas>(); }

void useGaugeSprites(datas& k, const engine::SpriteRegistry& sprites) {
    k.energy100 = sprites.get("energy100");
    k.energy80 = sprites.get("energy80");
    k.energy60 = sprites.get("energy60");
    k.energy40 = sprites.get("energy40");
    k.energy20 = sprites.get("energy20");
    k.energy0 = sprites.get("energy0");
    k.hunger100 = sprites.get("hunger100");
    k.hunger80 = sprites.get("hunger80");
    k.hunger60 = sprites.get("hunger60");
    k.hunger40 = sprites.get("hunger40");
    k.hunger20 = sprites.get("hunger20");
    k.hunger0 = sprites.get("hunger0");
}

}  // namespace pimbo::data
