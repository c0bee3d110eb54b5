// Environment variables set or unset for as long as the object lives: on destruction every
// variable it touched gets back the value it had before, or is unset again.
#pragma once

#include <string>
#include <vector>

namespace test {

class EnvironmentScope
{
public:
    EnvironmentScope() = default;
    // One variable set at once.
    EnvironmentScope(const char* name, const char* value) { Set(name, value); }
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    // Sets the variable; a null value unsets it.
    void Set(const char* name, const char* value);

private:
    struct Saved
    {
        std::string name;
        std::string value;
        bool present;
    };
    std::vector<Saved> mSaved;  // in the order they were first touched
};

}  // namespace test
