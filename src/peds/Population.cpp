#include "peds/Population.h"

#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/World.h"

void CPopulation::ConvertObjectToDummy(CObject* object)
{
    CDormantObject* dormant = new CDormantObject(*object);
    if (dormant) {
        dormant->matrix.Assign(object->placementMatrix);
        dormant->matrix.UpdateRwMatrix();
    }
    CWorld::RemoveEntity(object);
    delete object;
    if (dormant)
        CWorld::AddEntity(dormant);
}

// No ped groups are read yet, so the population creates no peds.
void CPopulation::Initialise()
{}

void CPopulation::Update()
{}
