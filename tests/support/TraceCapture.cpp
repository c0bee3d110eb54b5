/*
 * Swaps the trace, debug and error sinks for functions that append to two file-wide lists, and
 * puts the old sinks back on destruction. Trace and debug text share one list, errors have their
 * own. The lists belong to no instance, so making or destroying a capture empties them for all.
 */
#include "support/TraceCapture.h"

#include <algorithm>

namespace test {

namespace {

std::vector<std::string> gTraces;
std::vector<std::string> gErrors;

void OnTrace(const char* text)
{
    gTraces.emplace_back(text);
}

void OnError(const char* text)
{
    gErrors.emplace_back(text);
}

}  // namespace

TraceCapture::TraceCapture()
    : mOldTrace(SetTraceSink(OnTrace)), mOldDebug(SetDebugSink(OnTrace)), mOldError(SetErrorSink(OnError))
{
    Clear();
}

TraceCapture::~TraceCapture()
{
    SetTraceSink(mOldTrace);
    SetDebugSink(mOldDebug);
    SetErrorSink(mOldError);
    Clear();
}

const std::vector<std::string>& TraceCapture::Traces() const
{
    return gTraces;
}

const std::vector<std::string>& TraceCapture::Errors() const
{
    return gErrors;
}

bool TraceCapture::HasTrace(const std::string& text) const
{
    // Matches a whole entry exactly, not a part of one.
    return std::find(gTraces.begin(), gTraces.end(), text) != gTraces.end();
}

void TraceCapture::Clear()
{
    gTraces.clear();
    gErrors.clear();
}

}  // namespace test
