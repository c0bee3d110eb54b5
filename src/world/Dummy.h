// CDummy: a placeholder instance of the map (a placed object that is not live). Records come from
// the Dummys pool.
#pragma once

#include <cstddef>

#include "world/Entity.h"
#include "world/EntryInfoNode.h"

class CDummy : public CEntity
{
public:
    CEntryInfoNodeList entryInfoList;  // the sector-list nodes that hold this dummy; empty at first

    // Type dummy, with an empty entry-info list.
    CDummy();
    // Frees the entry-info nodes (the dummy was unlinked from the world before), then the entity.
    ~CDummy() override;

    // A slot of the Dummys pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* dummy);
};
