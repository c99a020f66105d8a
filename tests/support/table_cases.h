#pragma once
// Names and prints the cases of a parameterised test by their `what`:
//   using testing::PrintTo;  // in the test file's namespace, so the tests' printer finds it
//   INSTANTIATE_TEST_SUITE_P(Home, Mood, ::testing::ValuesIn(cases), testing::caseName<MoodCase>);
// A table crossed with another (::testing::Combine) is named by both, joined by "_":
//   INSTANTIATE_TEST_SUITE_P(Frame, Energy, ::testing::Combine(...), testing::CrossedCaseName{});
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <tuple>

namespace pimbo::testing {

template <class Case>
    requires requires(const Case& c) { c.what; }
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

inline std::string testNameOf(const std::string& what) {
    std::string name;
    for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return testNameOf(info.param.what);
}

struct CrossedCaseName {
    template <class... Cases>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Cases...>>& info) const {
        std::string name;
        std::apply([&](const Cases&... c) { ((name += (name.empty() ? "" : "_") + testNameOf(c.what)), ...); },
                   info.param);
        return name;
    }
};

}  // namespace pimbo::testing
