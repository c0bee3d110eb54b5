// The trace, debug and error hooks. Each prints nothing by default; the shell or a test installs
// its own sink to see them. Start-up and shut-down steps and loader failures go to the trace;
// unexpected values go to the error hook as "kind, function, file".
#pragma once

using TraceSink = void (*)(const char* text);

void TraceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportError(const char* text);

// Each returns the sink it replaces; null restores silence.
TraceSink SetTraceSink(TraceSink sink);
TraceSink SetDebugSink(TraceSink sink);
TraceSink SetErrorSink(TraceSink sink);
