#include "loading/VideoCaps.h"

// Nothing is stored yet, so nothing has changed.
bool CVideoCaps::HaveChanged()
{
    return false;
}
