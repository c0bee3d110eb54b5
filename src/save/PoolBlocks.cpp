// CPools' pool blocks of a saved game: the mission vehicles, the mission objects and the player's
// ped, each written field by field at the offsets of its block and read back with every count,
// kind, handle and model id checked first. The pools themselves are made in game/Pools.cpp.
#include <array>

#include "core/BoundedBytes.h"
#include "core/CompressedMatrix.h"
#include "core/Pools.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// Model ids are 0..5499; a saved record naming any other model is refused.
constexpr int32_t kModelIdCount = 5500;

// ---- the entity part of a record -----------------------------------------------------------------
// Every entity record starts with the same fields: the matrix rows (each with its spare word) at 4,
// the type-and-status byte with flag bytes 1..3 as one word at 80, flag bytes 4 and 5 and the visit
// mark as one word at 84. Records are written at `at`, a byte of the whole block, and read from a
// reader over the record alone.
constexpr uint32_t kMatrixAt = 4;
constexpr uint32_t kPositionAt = kMatrixAt + 48;
constexpr uint32_t kEntityWordsAt = 80;

// The two entity words at the present position: the type-and-status byte, flag bytes 1 to 5 and
// the 16-bit visit mark.
void PutEntityWords(CBoundedWriter& out, const CEntity& e)
{
    out.U8(e.GetTypeAndStatus());
    for (int byte = 1; byte <= 5; byte++)
        out.U8(e.flags.GetByte(byte));
    out.U16(e.visitMark);
}

// Restores the status, the flags and the visit mark. The entity keeps its own type: the type says
// which class the record is, and that is fixed by the class that was constructed.
void GetEntityWords(CBoundedReader& in, CEntity& e)
{
    e.status = in.U8() >> 3;
    for (int byte = 1; byte <= 5; byte++)
        e.flags.SetByte(byte, in.U8());
    e.visitMark = in.U16();
}

void PutMatrixRows(CBoundedWriter& out, size_t at, const CMatrix& m)
{
    out.Seek(at);
    out.Vector(m.right);
    out.U32(m.rightSpare);
    out.Vector(m.forward);
    out.U32(m.forwardSpare);
    out.Vector(m.up);
    out.U32(m.upSpare);
    out.Vector(m.position);
    out.U32(m.positionSpare);
}

void GetMatrixRows(CBoundedReader& in, size_t at, CMatrix& m)
{
    in.Seek(at);
    m.right = in.Vector();
    m.rightSpare = in.U32();
    m.forward = in.Vector();
    m.forwardSpare = in.U32();
    m.up = in.Vector();
    m.upSpare = in.U32();
    m.position = in.Vector();
    m.positionSpare = in.U32();
}

// Zeroes `bytes` bytes of record at `at` and writes the entity part.
void PutEntityRecord(CBoundedWriter& out, size_t at, uint32_t bytes, const CEntity& e)
{
    out.Seek(at);
    out.Zeros(bytes);
    PutMatrixRows(out, at + kMatrixAt, e.matrix);
    out.Seek(at + kEntityWordsAt);
    PutEntityWords(out, e);
}

// Writes one value at byte `at`.
void PutU8At(CBoundedWriter& out, size_t at, uint8_t value)
{
    out.Seek(at);
    out.U8(value);
}

void PutF32At(CBoundedWriter& out, size_t at, float value)
{
    out.Seek(at);
    out.F32(value);
}

// ---- checks on stored values --------------------------------------------------------------------

bool IsModelId(int32_t model)
{
    return model >= 0 && model < kModelIdCount;
}

// The slot of a stored handle when it lies inside a pool of `size` slots, else -1.
int32_t StoredSlot(int32_t handle, int32_t size)
{
    int32_t slot = PoolHandleSlot(static_cast<PoolHandle>(handle));
    return slot >= 0 && slot < size ? slot : -1;
}

// ---- vehicle records ---------------------------------------------------------------------------
constexpr uint32_t kVehicleCreationTypeAt = 500;

bool IsSavedVehicle(const CVehicle& v)
{
    if (v.m_pDriver)
        return false;
    for (const CPed* passenger : v.m_apPassengers) {
        if (passenger)
            return false;
    }
    return v.m_nCreationType == VEHICLE_CREATION_MISSION &&
           (v.m_nVehicleKind == VEHICLE_KIND_CAR || v.m_nVehicleKind == VEHICLE_KIND_BOAT);
}

void PutVehicleRecord(CBoundedWriter& out, size_t at, uint32_t bytes, const CVehicle& v)
{
    PutEntityRecord(out, at, bytes, v);
    PutU8At(out, at + kVehicleCreationTypeAt, v.m_nCreationType);
}

void GetVehicleRecord(CBoundedReader& record, CVehicle& v)
{
    GetMatrixRows(record, kMatrixAt, v.matrix);
    record.Seek(kVehicleCreationTypeAt);
    v.m_nCreationType = record.U8();
    record.Seek(kEntityWordsAt);
    GetEntityWords(record, v);
}

// ---- ped records ---------------------------------------------------------------------------------
constexpr uint32_t kPedCreatorAt = 352;
constexpr uint32_t kPedHealthAt = 704;
constexpr uint32_t kPedArmourAt = 708;
constexpr uint32_t kPedWeaponsAt = 860;
constexpr uint32_t kPedWeaponBytes = 24;
constexpr uint32_t kPedCurrentWeaponSlotAt = 1176;
constexpr uint32_t kPedWeaponCountAt = 1177;
constexpr uint32_t kPedWeaponAccuracyAt = 1179;
constexpr uint32_t kPlayerMaxStaminaAt = 1356;
constexpr uint32_t kPlayerTargetObjectsAt = 1388;

constexpr uint32_t kPedEntryRecordAt = 10;
constexpr uint32_t kPedEntryMaxWantedAt = 1530;
constexpr uint32_t kPedEntryMaxChaosAt = 1534;
constexpr uint32_t kPedEntryModelNameAt = 1538;
constexpr uint32_t kModelNameBytes = 24;
static_assert(kPedEntryModelNameAt + kModelNameBytes == CPools::kPedEntryBytes);
static_assert(kPedEntryRecordAt + CPools::kPedRecordBytes == kPedEntryMaxWantedAt);

bool IsSavedPed(const CPed& ped)
{
    return ped.m_bInVehicle == 0 && ped.m_nPedType == PEDTYPE_PLAYER1;
}

void PutPedRecord(CBoundedWriter& out, size_t at, const CPed& ped)
{
    PutEntityRecord(out, at, CPools::kPedRecordBytes, ped);
    PutU8At(out, at + kPedCreatorAt, ped.m_nCreator);
    PutF32At(out, at + kPedHealthAt, ped.m_fHealth);
    PutF32At(out, at + kPedArmourAt, ped.m_fArmour);
    for (int i = 0; i < CPed::kWeaponSlots; i++) {
        const CWeapon& w = ped.m_aWeapons[i];
        out.Seek(at + kPedWeaponsAt + i * kPedWeaponBytes);
        out.I32(w.type);
        out.I32(w.state);
        out.I32(w.ammoInClip);
        out.I32(w.ammoTotal);
        out.U32(w.timer);
        out.U8(w.forwardFirePoint);
    }
    out.Seek(at + kPedCurrentWeaponSlotAt);
    out.U8(static_cast<uint8_t>(ped.m_nCurrentWeaponSlot));
    out.U8(ped.m_nWeaponCount);
    PutU8At(out, at + kPedWeaponAccuracyAt, ped.m_nWeaponAccuracy);
    if (ped.m_nPedType == PEDTYPE_PLAYER1) {
        const CPlayerPed& player = static_cast<const CPlayerPed&>(ped);
        PutF32At(out, at + kPlayerMaxStaminaAt, player.m_fMaxStamina);
        out.Seek(at + kPlayerTargetObjectsAt);
        for (int i = 0; i < CPlayerPed::kTargetObjects; i++)
            out.I32(player.m_aTargetObjects[i]);
    }
}

// The fields every loaded ped takes from its record.
void GetPedRecord(CBoundedReader& record, CPed& ped)
{
    record.Seek(kPositionAt);
    ped.matrix.position = record.Vector();
    record.Seek(kPedHealthAt);
    ped.m_fHealth = record.F32();
    ped.m_fArmour = record.F32();
    record.Seek(kPedCreatorAt);
    ped.m_nCreator = static_cast<ePedCreator>(record.U8());
    ped.m_nCurrentWeaponSlot = 0;
    record.Seek(kPedWeaponCountAt);
    ped.m_nWeaponCount = record.U8();
    for (int i = 0; i < CPed::kWeaponSlots; i++) {
        CWeapon& w = ped.m_aWeapons[i];
        record.Seek(kPedWeaponsAt + i * kPedWeaponBytes);
        w.type = record.I32();
        w.state = record.I32();
        w.ammoInClip = record.I32();
        w.ammoTotal = record.I32();
        w.timer = record.U32();
        w.forwardFirePoint = record.U8();
    }
}

// ---- object entries ------------------------------------------------------------------------------
constexpr uint32_t kObjectObjectFlagBits = 6;
constexpr uint32_t kCompressedFieldBytes = 24;  // the packed matrix and its padding

void PutCompressed(CBoundedWriter& out, const CMatrix& m)
{
    CCompressedMatrix packed;
    packed.Compress(m);
    packed.Write(out);
    out.Zeros(kCompressedFieldBytes - CCompressedMatrix::kSize);
}

CMatrix GetCompressed(CBoundedReader& in)
{
    CCompressedMatrix packed;
    packed.Read(in);
    in.Skip(kCompressedFieldBytes - CCompressedMatrix::kSize);
    CMatrix m;
    packed.Decompress(m);
    return m;
}

}  // namespace

// ---- vehicle block -------------------------------------------------------------------------------

bool CPools::SaveVehiclePool(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    uint32_t cars = 0;
    uint32_t boats = 0;
    for (int32_t i = 0; i < sVehiclePool->GetSize(); i++) {
        const CVehicle* v = sVehiclePool->GetSlot(i);
        if (v && IsSavedVehicle(*v)) {
            if (v->m_nVehicleKind == VEHICLE_KIND_CAR)
                cars++;
            else
                boats++;
        }
    }
    uint32_t total = cars * kCarEntryBytes + boats * kBoatEntryBytes + kVehicleBlockHeaderBytes;
    if (total > capacity)
        return false;
    CBoundedWriter out(buffer, capacity);
    out.U32(cars);
    out.U32(boats);
    for (int32_t i = 0; i < sVehiclePool->GetSize(); i++) {
        const CVehicle* v = sVehiclePool->GetSlot(i);
        if (!v || !IsSavedVehicle(*v))
            continue;
        bool isCar = v->m_nVehicleKind == VEHICLE_KIND_CAR;
        out.U32(static_cast<uint32_t>(v->m_nVehicleKind));
        out.I16(v->modelIndex);
        out.U32(sVehiclePool->GetHandle(v));
        uint32_t recordBytes = isCar ? kCarRecordBytes : kBoatRecordBytes;
        const size_t recordAt = out.Position();
        PutVehicleRecord(out, recordAt, recordBytes, *v);
        out.Seek(recordAt + recordBytes);
    }
    if (out.Failed())
        return false;
    length = total;
    return true;
}

bool CPools::LoadVehiclePool(const uint8_t* buffer, uint32_t length)
{
    CBoundedReader in(buffer, length);
    uint64_t cars = in.U32();
    uint64_t boats = in.U32();
    if (in.Failed() || cars * kCarEntryBytes + boats * kBoatEntryBytes + kVehicleBlockHeaderBytes > length)
        return false;

    // Check every entry before creating anything: kinds that add up to the counts, handles inside
    // the pool and each slot named once, model ids that exist.
    std::array<bool, kVehicles> taken{};
    uint64_t carsSeen = 0;
    uint64_t boatsSeen = 0;
    for (uint64_t n = 0; n < cars + boats; n++) {
        CBoundedReader entry = in.Sub(kVehicleEntryHeaderBytes);
        uint32_t kind = entry.U32();
        if (kind == VEHICLE_KIND_CAR)
            carsSeen++;
        else if (kind == VEHICLE_KIND_BOAT)
            boatsSeen++;
        else
            return false;
        if (carsSeen > cars || boatsSeen > boats)
            return false;
        const int16_t model = entry.I16();
        int32_t slot = StoredSlot(entry.I32(), kVehicles);
        if (entry.Failed() || slot < 0 || taken[slot] || !IsModelId(model))
            return false;
        taken[slot] = true;
        if (!in.Skip(kind == VEHICLE_KIND_CAR ? kCarRecordBytes : kBoatRecordBytes))
            return false;
    }

    in.Seek(kVehicleBlockHeaderBytes);
    for (uint64_t n = 0; n < cars + boats; n++) {
        CBoundedReader entry = in.Sub(kVehicleEntryHeaderBytes);
        bool isCar = entry.U32() == VEHICLE_KIND_CAR;
        int16_t model = entry.I16();
        PoolHandle handle = entry.U32();
        CBoundedReader record = in.Sub(isCar ? kCarRecordBytes : kBoatRecordBytes);
        CModelStreamer::QueueModelLoad(model, 4);
        CModelStreamer::FlushModelRequests();
        if (isCar) {
            CModelStreamer::QueueModelLoad(model, 0);
            CModelStreamer::FlushModelRequests();
        }
        void* slot = CVehicle::AllocateAtHandle(handle);
        CVehicle* vehicle = isCar ? static_cast<CVehicle*>(new (slot) CCar(model, VEHICLE_CREATION_TRAFFIC))
                                  : static_cast<CVehicle*>(new (slot) CBoat(model, VEHICLE_CREATION_TRAFFIC));
        GetVehicleRecord(record, *vehicle);
        CWorld::AddEntity(vehicle);
    }
    return true;
}

// ---- object block --------------------------------------------------------------------------------

bool CPools::SaveObjectPool(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    CProjectileInfo::RemoveAllProjectiles();
    CObject::PurgeTemporaries();
    uint32_t count = 0;
    for (int32_t i = 0; i < sObjectPool->GetSize(); i++) {
        const CObject* object = sObjectPool->GetSlot(i);
        if (object && object->creationKind == OBJECT_KIND_MISSION)
            count++;
    }
    uint32_t total = count * kObjectEntryBytes + 4;
    if (total > capacity)
        return false;
    CBoundedWriter out(buffer, capacity);
    out.U32(count);
    for (int32_t i = 0; i < sObjectPool->GetSize(); i++) {
        const CObject* object = sObjectPool->GetSlot(i);
        if (!object || object->creationKind != OBJECT_KIND_MISSION)
            continue;
        // The entry's fields follow one another: 0 model, 2 handle, 6 matrix, 30 uproot limit,
        // 34 placement matrix, 58 creation kind, 59 the object flag bits one byte each, 65 had
        // collision, 66 damage multiplier, 70 damage effect, 71 collision kind, 72 removal time,
        // 76 and 80 the entity words.
        out.I16(object->modelIndex);
        out.U32(sObjectPool->GetHandle(object));
        PutCompressed(out, object->matrix);
        out.F32(object->uprootLimit);
        PutCompressed(out, object->placementMatrix);
        out.U8(object->creationKind);
        for (uint32_t bit = 0; bit < kObjectObjectFlagBits; bit++)
            out.U8((object->objectFlags >> bit) & 1);
        out.U8(object->flags.hadCollision ? 1 : 0);
        out.F32(object->damageMultiplier);
        out.U8(object->damageEffect);
        out.U8(object->collisionKind);
        out.U32(object->removalTime);
        PutEntityWords(out, *object);
    }
    if (out.Failed())
        return false;
    length = total;
    return true;
}

bool CPools::LoadObjectPool(const uint8_t* buffer, uint32_t length)
{
    CBoundedReader in(buffer, length);
    uint64_t count = in.U32();
    if (in.Failed() || count * kObjectEntryBytes + 4 > length)
        return false;
    for (uint64_t n = 0; n < count; n++) {
        CBoundedReader entry = in.Sub(kObjectEntryBytes);
        const int16_t model = entry.I16();
        if (StoredSlot(entry.I32(), kObjects) < 0 || !IsModelId(model))
            return false;
    }

    in.Seek(4);
    for (uint64_t n = 0; n < count; n++) {
        CBoundedReader entry = in.Sub(kObjectEntryBytes);
        int16_t model = entry.I16();
        PoolHandle handle = entry.U32();
        CMatrix matrix = GetCompressed(entry);
        const float uprootLimit = entry.F32();
        CMatrix placement = GetCompressed(entry);
        if (CObject* occupant = sObjectPool->GetSlot(PoolHandleSlot(handle))) {
            // The slot is needed: with no room for a dummy the occupant goes all the same.
            if (!CPopulation::ConvertObjectToDummy(occupant)) {
                CWorld::RemoveEntity(occupant);
                delete occupant;
            }
        }
        CObject* object = new (handle) CObject(model, false);
        object->matrix.Assign(matrix);
        object->uprootLimit = uprootLimit;
        object->placementMatrix.Assign(placement);
        object->creationKind = entry.U8();
        uint8_t objectFlags = object->objectFlags & ~((1u << kObjectObjectFlagBits) - 1);
        for (uint32_t bit = 0; bit < kObjectObjectFlagBits; bit++) {
            if (entry.U8())
                objectFlags |= 1u << bit;
        }
        object->objectFlags = objectFlags;
        entry.Skip(1);  // had collision: a loaded object starts without one
        object->damageMultiplier = entry.F32();
        object->damageEffect = entry.U8();
        object->collisionKind = entry.U8();
        object->removalTime = entry.U32();
        GetEntityWords(entry, *object);
        object->flags.hadCollision = false;
        CWorld::AddEntity(object);
    }
    return true;
}

// ---- ped block -----------------------------------------------------------------------------------

bool CPools::SavePedPool(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    uint32_t count = 0;
    for (int32_t i = 0; i < sPedPool->GetSize(); i++) {
        const CPed* ped = sPedPool->GetSlot(i);
        if (ped && IsSavedPed(*ped))
            count++;
    }
    uint32_t total = count * kPedEntryBytes + 4;
    if (total > capacity)
        return false;
    CBoundedWriter out(buffer, capacity);
    out.U32(count);
    for (int32_t i = 0; i < sPedPool->GetSize(); i++) {
        const CPed* ped = sPedPool->GetSlot(i);
        if (!ped || !IsSavedPed(*ped))
            continue;
        const size_t entryAt = out.Position();
        out.U32(static_cast<uint32_t>(ped->m_nPedType));
        out.I16(ped->modelIndex);
        out.U32(sPedPool->GetHandle(ped));
        PutPedRecord(out, entryAt + kPedEntryRecordAt, *ped);
        out.Seek(entryAt + kPedEntryMaxWantedAt);
        out.I32(CWantedLevel::maximumWantedLevel);
        out.I32(CWantedLevel::maximumChaos);
        // The model information's 24-byte name, so the load can give the model slot that name:
        // at most 23 characters, so that it always ends in a terminator.
        const CModelInfo* info = CModelInfoStore::GetModelInfo(ped->modelIndex);
        out.Name(info ? info->GetName() : "", kModelNameBytes - 1);
        out.U8(0);
    }
    if (out.Failed())
        return false;
    length = total;
    return true;
}

bool CPools::LoadPedPool(const uint8_t* buffer, uint32_t length)
{
    CBoundedReader in(buffer, length);
    uint64_t count = in.U32();
    if (in.Failed() || count * kPedEntryBytes + 4 > length)
        return false;
    std::array<bool, kPeds> taken{};
    for (uint64_t n = 0; n < count; n++) {
        CBoundedReader entry = in.Sub(kPedEntryBytes);
        if (entry.U32() != PEDTYPE_PLAYER1)
            continue;
        const int16_t model = entry.I16();
        int32_t slot = StoredSlot(entry.I32(), kPeds);
        if (slot < 0 || taken[slot] || !IsModelId(model))
            return false;
        taken[slot] = true;
    }

    in.Seek(4);
    for (uint64_t n = 0; n < count; n++) {
        CBoundedReader entry = in.Sub(kPedEntryBytes);
        // Only the player's ped is ever saved; an entry of any other ped type is passed over.
        if (entry.U32() != PEDTYPE_PLAYER1)
            continue;
        int16_t model = entry.I16();
        PoolHandle handle = entry.U32();
        CBoundedReader record = entry.Sub(kPedRecordBytes);
        CWantedLevel::maximumWantedLevel = entry.I32();
        CWantedLevel::maximumChaos = entry.I32();
        // The stored name need not end in a terminator.
        char modelName[kModelNameBytes + 1] = {};
        entry.Name(modelName, sizeof(modelName), kModelNameBytes);
        CModelStreamer::ReplaceModelByName(model, modelName, 1);
        CModelStreamer::FlushModelRequests();

        CPlayerPed* player = new (CPed::PoolNewAtIndex(handle)) CPlayerPed();
        record.Seek(kPlayerMaxStaminaAt);
        player->m_fMaxStamina = record.F32();
        record.Seek(kPlayerTargetObjectsAt);
        for (int i = 0; i < CPlayerPed::kTargetObjects; i++)
            player->m_aTargetObjects[i] = record.I32();
        GetPedRecord(record, *player);
        player->m_nWeaponAccuracy = 100;
        gPlayers[FocusPlayerIndex].ped = player;
        CWorld::AddEntity(player);
    }
    return true;
}
