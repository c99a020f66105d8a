// The layers only look down. Each folder of src/ may include its own headers and those of the
// folders below it; the build enforces the same edges through each library's include path, and
// this table is the statement of intent that both are checked against.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each layer and the layers it builds on directly; what those build on is allowed too.
const std::map<std::string, std::vector<std::string>> kBuildsOn = {
    {"platform", {}},
    {"engine", {"platform"}},
    {"data", {"engine"}},
    {"services", {"data"}},
    {"shop", {"data"}},
    {"pet", {"shop"}},
    {"home", {"pet", "services"}},
    {"chests", {"home"}},
    {"games", {"pet", "services"}},
    {"flow", {"games"}},
    {"scenes", {"chests", "flow"}},
    {"app", {"scenes"}},
};

std::set<std::string> reachable(const std::string& layer) {
    std::set<std::string> seen{layer};
    std::vector<std::string> todo{layer};
    while (!todo.empty()) {
        std::string at = todo.back();
        todo.pop_back();
        for (const auto& below : kBuildsOn.at(at))
            if (seen.insert(below).second) todo.push_back(below);
    }
    return seen;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kSrc = fs::path(PIMBO_SOURCE_DIR) / "src";

// Every include of a layer's header that the table does not allow, as "file -> header".
std::vector<std::string> wrongIncludes(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([a-z0-9_]+)/[^"]+")re");
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const auto rel = fs::relative(entry.path(), root);
        const std::string owner = rel.begin()->string();
        if (!kBuildsOn.count(owner)) continue;  // main.cpp stands above every layer
        const auto allowed = reachable(owner);
        std::istringstream lines(readAll(entry.path()));
        std::string line;
        std::smatch m;
        while (std::getline(lines, line))
            if (std::regex_search(line, m, include) && kBuildsOn.count(m[1]) && !allowed.count(m[1]))
                wrong.push_back(rel.string() + " -> " + m[1].str());
    }
    return wrong;
}

TEST(Layers, EveryFolderOfSourcesIsALayerInTheTable) {
    for (const auto& entry : fs::directory_iterator(kSrc)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(kBuildsOn.count(entry.path().filename().string())) << entry.path();
    }
}

TEST(Layers, NoIncludeRunsUpTheLayers) {
    const auto wrong = wrongIncludes(kSrc);
    for (const auto& w : wrong) ADD_FAILURE() << "include against the layers: " << w;
}

// The guard itself: an upward include planted in a copy of a layer is caught.
TEST(Layers, TheGuardCatchesAnUpwardInclude) {
    const fs::path root = fs::temp_directory_path() / ("pimbo-layers-" + std::to_string(::getpid()));
    fs::create_directories(root / "engine");
    fs::create_directories(root / "home");
    std::ofstream(root / "engine" / "bad.h") << "#pragma once\n#include \"engine/math.h\"\n#include \"home/homescript.h\"\n";
    std::ofstream(root / "home" / "fine.cpp") << "#include \"engine/scene.h\"\n#include \"pet/pet_rig.h\"\n";
    const auto wrong = wrongIncludes(root);
    fs::remove_all(root);
    EXPECT_EQ(wrong, std::vector<std::string>{"engine/bad.h -> home"});
}

// The build's libraries link exactly the layers the table names, so the two never drift apart.
TEST(Layers, EachLibraryLinksTheLayersItBuildsOn) {
    static const std::regex linkLine(R"(LINKS([^\n]*))");
    static const std::regex layerLib(R"(pimbo_([a-z]+))");
    for (const auto& [layer, below] : kBuildsOn) {
        const std::string text = readAll(kSrc / layer / "CMakeLists.txt");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, linkLine)) << layer;
        std::vector<std::string> linked;
        const std::string links = m[1];
        for (std::sregex_iterator it(links.begin(), links.end(), layerLib), end; it != end; ++it)
            linked.push_back((*it)[1]);
        std::vector<std::string> expected = below;
        std::sort(linked.begin(), linked.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(linked, expected) << "src/" << layer << "/CMakeLists.txt";
    }
}

}  // namespace
