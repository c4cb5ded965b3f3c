// Which values of CI make the suites strict: a missing tool must fail a CI
// run however the CI system spells "yes".
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "tests/ci_mode.h"

namespace {

class CiVariable {
public:
    CiVariable() {
        if (const char* value = std::getenv("CI")) saved_ = value;
    }
    ~CiVariable() {
        if (saved_) setenv("CI", saved_->c_str(), 1);
        else unsetenv("CI");
    }

private:
    std::optional<std::string> saved_;
};

TEST(CiMode, AnyValueButEmptyFalseOrZeroMeansCi) {
    CiVariable keep;
    unsetenv("CI");
    EXPECT_FALSE(panelset::ci::RunningInCi()) << "unset";
    const struct {
        const char* Value;
        bool Ci;
    } cases[] = {
        {"true", true}, {"1", true}, {"yes", true}, {"TRUE", true}, {"", false}, {"false", false}, {"0", false},
    };
    for (const auto& c : cases) {
        setenv("CI", c.Value, 1);
        EXPECT_EQ(panelset::ci::RunningInCi(), c.Ci) << "CI=" << c.Value;
    }
}

}  // namespace
