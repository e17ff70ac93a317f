#pragma once

#include <ostream>
#include <string>

namespace bletest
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

struct CaseName
{
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};
} // namespace bletest
