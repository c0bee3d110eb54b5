/*
 * Formats trace and debug text and passes it, like ready-made error text, to whichever sink is
 * installed. With no sink the call returns before any formatting.
 */
#include "core/Debug.h"

#include <cstdarg>
#include <cstdio>

namespace {

TraceSink gTrace = nullptr;
TraceSink gDebug = nullptr;
TraceSink gError = nullptr;

void Format(TraceSink sink, const char* format, va_list args)
{
    // Longer text is cut to 1023 characters and a terminator. The buffer lives only for this call,
    // so a sink must copy text it wants to keep.
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    sink(text);
}

TraceSink Replace(TraceSink& slot, TraceSink sink)
{
    TraceSink old = slot;
    slot = sink;
    return old;
}

}  // namespace

void TraceMessage(const char* format, ...)
{
    if (!gTrace)
        return;
    va_list args;
    va_start(args, format);
    Format(gTrace, format, args);
    va_end(args);
}

void DebugOutput(const char* format, ...)
{
    if (!gDebug)
        return;
    va_list args;
    va_start(args, format);
    Format(gDebug, format, args);
    va_end(args);
}

void ReportError(const char* text)
{
    if (gError)
        gError(text);
}

TraceSink SetTraceSink(TraceSink sink)
{
    return Replace(gTrace, sink);
}

TraceSink SetDebugSink(TraceSink sink)
{
    return Replace(gDebug, sink);
}

TraceSink SetErrorSink(TraceSink sink)
{
    return Replace(gError, sink);
}
