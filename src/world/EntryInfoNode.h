// CEntryInfoNode: remembers one sector-list node that holds a dummy or a physical entity, so that
// the entity can unlink itself without working out again where it was. Nodes come from the
// EntryInfoNodes pool.
#pragma once

#include <cstddef>

class CEntity;
class CPtrNode;
class CPtrNodeList;
class CWorldSector;

class CEntryInfoNode
{
public:
    CPtrNodeList* list = nullptr;  // the list head that holds `node`
    CPtrNode* node = nullptr;
    CWorldSector* sector = nullptr;
    CEntryInfoNode* previous = nullptr;
    CEntryInfoNode* next = nullptr;

    // A slot of the EntryInfoNodes pool, or null when the pool is full.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* node);
};

class CEntryInfoNodeList
{
public:
    CEntryInfoNode* first = nullptr;

    // A new entry for `node` of `list` in `sector` at the head of the list; null, with the list
    // unchanged, when the EntryInfoNodes pool is full.
    CEntryInfoNode* AddEntry(CPtrNodeList* list, CPtrNode* node, CWorldSector* sector);
    // Takes the entry out of the list (moving the head on when it was first) and frees it.
    void DeleteEntry(CEntryInfoNode* entry);
    // A new node for the entity at the head of `list` with its entry here; both or neither: false,
    // with nothing changed, when either pool is empty.
    bool LinkInto(CPtrNodeList& list, CWorldSector* sector, CEntity* entity);
    // Takes each entry's pointer node out of its list and frees it with the entry.
    void UnlinkAll();
    // Frees every entry-info node of the list; the pointer nodes they name stay in their lists.
    void Flush();
    bool IsEmpty() const { return first == nullptr; }
};
