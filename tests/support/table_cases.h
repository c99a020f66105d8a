#pragma once
// Names and prints the cases of a parameterised test by their `what`:
//   using testing::PrintTo;  // in the test file's namespace, so the tests' printer finds it
//   INSTANTIATE_TEST_SUITE_P(Home, Mood, ::testing::ValuesIn(cases), testing::caseName<MoodCase>);
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace pimbo::testing {

template <class Case>
    requires requires(const Case& c) { c.what; }
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace pimbo::testing
