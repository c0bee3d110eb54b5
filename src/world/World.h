// CWorld: the static container of everything placed in the world.
#pragma once

class CEntity;

class CWorld
{
public:
    // Links the entity into the world's lists.
    static void AddEntity(CEntity* entity);
    // Unlinks the entity from the world's lists.
    static void RemoveEntity(CEntity* entity);
};
