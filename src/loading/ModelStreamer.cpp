#include "loading/ModelStreamer.h"

// No image archive is open yet, so there is never anything to request or load.
void CModelStreamer::QueueModelLoad(int32_t, int32_t)
{}

void CModelStreamer::FlushModelRequests()
{}

void CModelStreamer::ReplaceModelByName(int32_t, const char*, int32_t)
{}
