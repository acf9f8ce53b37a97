// Readable names for the cases of parameterised suites: every table row carries a name field,
// the suite names its cases after it, and the row prints as its name (a PrintTo friend of the
// row type) in test lists and failure messages.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

// The row's name with every character outside [A-Za-z0-9_] made an underscore, so any
// description can serve; an empty name falls back to the row's index.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string name;
    for (const char* p = info.param.name; p && *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name.empty() ? "case_" + std::to_string(info.index) : name;
  }
};

}  // namespace testing_support
