// CPools: the nine fixed pools that hold every entity and every world list node, created at each
// level load; the handle conversions for peds, vehicles and objects; and the three pool blocks of
// a saved game (mission vehicles, mission objects, the player's ped), which save/PoolBlocks.cpp
// writes and reads.
//
// The pooled classes are only declared here: a file that takes, walks or frees records of a pool
// includes the headers of the classes that pool keeps. For that reason the class is defined in the
// game's room (game/Pools.cpp), which knows every pooled class whole, and its save blocks in
// save/PoolBlocks.cpp; the foundation itself knows nothing above it.
#pragma once

#include <cstdint>

#include "core/Pool.h"

class CAudioScriptObject;
class CBoat;
class CBuilding;
class CCar;
class CDormantObject;
class CDummy;
class CEntryInfoNode;
class CObject;
class CObjectPoolRoom;
class CPed;
class CPlayerPed;
class CPolicePed;
class CPtrNode;
class CTrain;
class CTreadable;
class CVehicle;

class CPools
{
public:
    // Capacities, one per pool, in the order the pools are created.
    static constexpr int32_t kPtrNodes = 30000;
    static constexpr int32_t kEntryInfoNodes = 5400;
    static constexpr int32_t kPeds = 140;
    static constexpr int32_t kVehicles = 110;
    static constexpr int32_t kBuildings = 5500;
    static constexpr int32_t kTreadables = 1214;
    static constexpr int32_t kObjects = 450;
    static constexpr int32_t kDummys = 2802;
    static constexpr int32_t kAudioScriptObjects = 256;

    // A slot holds the largest class kept in its pool.
    using CPtrNodePool = CPool<CPtrNode>;
    using CEntryInfoNodePool = CPool<CEntryInfoNode>;
    using CPedPool = CPool<CPed, CPlayerPed, CPolicePed>;
    using CVehiclePool = CPool<CVehicle, CCar, CBoat, CTrain>;
    using CBuildingPool = CPool<CBuilding>;
    using CTreadablePool = CPool<CTreadable>;
    using CObjectPool = CPool<CObject, CObjectPoolRoom>;
    using CDummyPool = CPool<CDummy, CDormantObject>;
    using CAudioScriptObjectPool = CPool<CAudioScriptObject>;

    // ---- lifetime -----------------------------------------------------------------------------
    // Creates the nine pools.
    static void Initialise();
    // The building and pointer-node pools' capacities at the next Initialise: the sizes above
    // (as the program starts) unless a benchmark asks for larger ones to stack more copies of a
    // city's buildings than the game holds; 0 or less gives the size above again.
    static void SetBenchmarkCapacities(int32_t buildings, int32_t ptrNodes);
    // Traces each pool's used count, then destroys the pools (records still in them are not
    // destroyed).
    static void Shutdown();
    // Traces that the pools were cleared; returns the number of peds and vehicles still in use.
    static int32_t CheckPoolsEmpty();

    // ---- the pools (null before Initialise and after Shutdown) ------------------------------
    static CPtrNodePool* GetPtrNodePool() { return sPtrNodePool; }
    static CEntryInfoNodePool* GetEntryInfoNodePool() { return sEntryInfoNodePool; }
    static CPedPool* GetPedPool() { return sPedPool; }
    static CVehiclePool* GetVehiclePool() { return sVehiclePool; }
    static CBuildingPool* GetBuildingPool() { return sBuildingPool; }
    static CTreadablePool* GetTreadablePool() { return sTreadablePool; }
    static CObjectPool* GetObjectPool() { return sObjectPool; }
    static CDummyPool* GetDummyPool() { return sDummyPool; }
    static CAudioScriptObjectPool* GetAudioScriptObjectPool() { return sAudioScriptObjectPool; }

    // ---- handles ------------------------------------------------------------------------------
    static PoolHandle GetPedHandle(const CPed* ped);
    static CPed* GetPed(PoolHandle handle);
    static PoolHandle GetVehicleHandle(const CVehicle* vehicle);
    static CVehicle* GetVehicle(PoolHandle handle);
    static PoolHandle GetObjectHandle(const CObject* object);
    static CObject* GetObject(PoolHandle handle);

    // Frees object slot `slot` for a caller that needs that very slot: a temporary object or a
    // projectile there is ended; any other object moves to another slot. Nothing when the slot is
    // free, outside the pool, or when the pool has no other slot to move the object to.
    static void MakeObjectSlotFree(int32_t slot);

    // ---- save blocks (save/PoolBlocks.cpp) ----------------------------------------------------
    // Each writer fills `buffer` (room for `capacity` bytes) and sets `length`; it writes nothing
    // and answers false when the block would not fit. Each reader answers false, having created
    // nothing, when the block's counts, entry kinds, handles or model ids do not fit it.
    static constexpr uint32_t kVehicleBlockHeaderBytes = 8;
    static constexpr uint32_t kVehicleEntryHeaderBytes = 10;
    static constexpr uint32_t kCarRecordBytes = 1448;
    static constexpr uint32_t kBoatRecordBytes = 1156;
    static constexpr uint32_t kCarEntryBytes = kVehicleEntryHeaderBytes + kCarRecordBytes;    // 1458
    static constexpr uint32_t kBoatEntryBytes = kVehicleEntryHeaderBytes + kBoatRecordBytes;  // 1166
    static constexpr uint32_t kObjectEntryBytes = 84;
    static constexpr uint32_t kPedRecordBytes = 1520;
    static constexpr uint32_t kPedEntryBytes = 1562;
    static constexpr uint32_t kMaxVehicleBlockBytes = kVehicles * kCarEntryBytes + kVehicleBlockHeaderBytes;
    static constexpr uint32_t kMaxObjectBlockBytes = kObjects * kObjectEntryBytes + 4;
    static constexpr uint32_t kMaxPedBlockBytes = kPeds * kPedEntryBytes + 4;

    // Mission cars and boats with nobody aboard.
    static bool SaveVehiclePool(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool LoadVehiclePool(const uint8_t* buffer, uint32_t length);
    // Mission objects (live projectiles and temporary objects are removed first).
    static bool SaveObjectPool(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool LoadObjectPool(const uint8_t* buffer, uint32_t length);
    // The player's ped when it is on foot.
    static bool SavePedPool(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    static bool LoadPedPool(const uint8_t* buffer, uint32_t length);

private:
    static int32_t sBuildingCapacity;
    static int32_t sPtrNodeCapacity;
    static CPtrNodePool* sPtrNodePool;
    static CEntryInfoNodePool* sEntryInfoNodePool;
    static CPedPool* sPedPool;
    static CVehiclePool* sVehiclePool;
    static CBuildingPool* sBuildingPool;
    static CTreadablePool* sTreadablePool;
    static CObjectPool* sObjectPool;
    static CDummyPool* sDummyPool;
    static CAudioScriptObjectPool* sAudioScriptObjectPool;
};
