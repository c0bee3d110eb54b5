#include "anim/ClipStore.h"

// No clips are read yet.
void CClipStore::Init()
{}

void CClipStore::LoadClipGroups()
{}

void CClipStore::Shutdown()
{}
