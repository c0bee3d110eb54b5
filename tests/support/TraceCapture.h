// Captures what the game sends to its trace, debug and error hooks while the object lives.
#pragma once

#include <string>
#include <vector>

#include "core/Debug.h"

namespace test {

class TraceCapture
{
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::vector<std::string>& Traces() const;
    const std::vector<std::string>& Errors() const;
    bool HasTrace(const std::string& text) const;
    void Clear();

private:
    TraceSink mOldTrace;
    TraceSink mOldDebug;
    TraceSink mOldError;
};

}  // namespace test
