#include "peds/PedPath.h"

bool CPedPath::FindPath(bool, const CVector&, const CVector&, CVector*, int16_t* count, int16_t)
{
    if (count)
        *count = 0;
    return false;
}
