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

    // Into the dummy lists the footprint covers, as CEntity::LinkToSectors, remembering each
    // pointer node in an entry-info node. A sector is left out (and traced) unless both nodes
    // can be had.
    void LinkToSectors() override;
    // Out of every list the entry-info nodes name, wherever the dummy stands now.
    void UnlinkFromSectors() override;

    // A slot of the Dummys pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* dummy);
};
