/*
 * Set notes a variable's earlier state before changing the process's environment, and the
 * destructor replays those notes. The environment is shared, so scopes touching the same variable
 * must nest.
 */
#include "support/EnvironmentScope.h"

#include <cstdlib>

namespace test {

EnvironmentScope::~EnvironmentScope()
{
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
        if (it->present)
            setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
}

void EnvironmentScope::Set(const char* name, const char* value)
{
    // Each variable's first value is the one to give back.
    bool seen = false;
    for (const Saved& saved : mSaved)
        seen = seen || saved.name == name;
    if (!seen) {
        const char* old = std::getenv(name);
        // Copied before setenv, which may overwrite the old text; present tells an empty variable
        // from an unset one.
        mSaved.push_back({name, old ? old : "", old != nullptr});
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

}  // namespace test
