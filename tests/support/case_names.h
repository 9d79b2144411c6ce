// Table cases of parameterised suites, named by a label: gtest shows the
// label as the case's name and prints it for the parameter, not the
// parameter's bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ovratest {

// Derive a case from it (the label is then the case's first initialiser).
// The label is a valid gtest name, letters, digits and '_', unique in its
// table: gtest refuses anything else when it registers the cases.
struct NamedCase {
    const char* label;
};

inline std::ostream& operator<<(std::ostream& os, const NamedCase& c) { return os << c.label; }

// The name generator of INSTANTIATE_TEST_SUITE_P for NamedCase tables.
struct LabelName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.label;
    }
};

}  // namespace ovratest
