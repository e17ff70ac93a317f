#pragma once

#include <ostream>
#include <string>

namespace kxtest
{
// A table case's name: it names the generated test and stands for the case in gtest's output.
struct NamedCase
{
    const char* name;
};

inline std::ostream& operator<<(std::ostream& os, const NamedCase& testCase)
{
    return os << testCase.name;
}

// Names each generated test after its case: pass as the last argument of INSTANTIATE_TEST_SUITE_P.
struct CaseName
{
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};
} // namespace kxtest
