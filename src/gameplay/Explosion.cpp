#include "gameplay/Explosion.h"

void CExplosion::RemoveAllInArea(const CVector&, float)
{}
