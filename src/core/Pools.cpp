/*
 * Creates and destroys the nine pools, empties a single object slot on request, and turns mission
 * vehicles, mission objects and the player's ped into little-endian save blocks and back. Each
 * saver walks its pool twice with the same test, once to size the block and once to write it, so a
 * buffer that is too small is left untouched. Each loader checks the entries it will use before it
 * constructs one, then builds each entity in the slot its stored handle names and adds it to the
 * world. Initialise must have run before the other members are called.
 */
#include "core/Pools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/CompressedMatrix.h"
#include "core/Debug.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "world/World.h"

CPools::CPtrNodePool* CPools::ms_pPtrNodePool = nullptr;
CPools::CEntryInfoNodePool* CPools::ms_pEntryInfoNodePool = nullptr;
CPools::CPedPool* CPools::ms_pPedPool = nullptr;
CPools::CVehiclePool* CPools::ms_pVehiclePool = nullptr;
CPools::CBuildingPool* CPools::ms_pBuildingPool = nullptr;
CPools::CTreadablePool* CPools::ms_pTreadablePool = nullptr;
CPools::CObjectPool* CPools::ms_pObjectPool = nullptr;
CPools::CDummyPool* CPools::ms_pDummyPool = nullptr;
CPools::CAudioScriptObjectPool* CPools::ms_pAudioScriptObjectPool = nullptr;

namespace {

// Model ids are 0..5499; a saved record naming any other model is refused.
constexpr int32_t kModelIdCount = 5500;

// ---- little-endian fields ----------------------------------------------------------------------

void PutU8(uint8_t* out, uint8_t v)
{
    out[0] = v;
}
void PutU16(uint8_t* out, uint16_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* out, uint32_t v)
{
    // Byte i takes bits 8i to 8i+7, so 0x12345678 is stored as 78 56 34 12 whatever the byte order
    // of the host.
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutI16(uint8_t* out, int16_t v)
{
    // The cast keeps the bit pattern: -2 becomes 0xFFFE, and the cast in GetI16 turns that back
    // into -2.
    PutU16(out, static_cast<uint16_t>(v));
}
void PutI32(uint8_t* out, int32_t v)
{
    PutU32(out, static_cast<uint32_t>(v));
}
void PutFloat(uint8_t* out, float v)
{
    // Copies the exact bits, so a float survives the round trip unchanged: 1.0f is 0x3F800000 and
    // is stored as 00 00 80 3F.
    PutU32(out, std::bit_cast<uint32_t>(v));
}

uint16_t GetU16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}
uint32_t GetU32(const uint8_t* in)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}
int16_t GetI16(const uint8_t* in)
{
    return static_cast<int16_t>(GetU16(in));
}
int32_t GetI32(const uint8_t* in)
{
    return static_cast<int32_t>(GetU32(in));
}
float GetFloat(const uint8_t* in)
{
    return std::bit_cast<float>(GetU32(in));
}
CVector GetVector(const uint8_t* in)
{
    return CVector(GetFloat(in), GetFloat(in + 4), GetFloat(in + 8));
}
void PutVector(uint8_t* out, const CVector& v)
{
    PutFloat(out, v.x);
    PutFloat(out + 4, v.y);
    PutFloat(out + 8, v.z);
}

// ---- the entity part of a record -----------------------------------------------------------------
// Every entity record starts with the same fields: the matrix rows (each with its spare word) at 4,
// the type-and-status byte with flag bytes 1..3 as one word at 80, flag bytes 4 and 5 and the visit
// mark as one word at 84.
constexpr uint32_t kMatrixAt = 4;
// The position is the fourth row, after three rows of 16 bytes, which puts it at byte 52 of a
// record.
constexpr uint32_t kPositionAt = kMatrixAt + 48;
constexpr uint32_t kEntityWordsAt = 80;

// The low byte carries the type in its bottom three bits and the status in the five above, the
// split that SetEntityWords relies on.
uint32_t EntityWordA(const CEntity& e)
{
    return static_cast<uint32_t>(e.GetTypeAndStatus()) | static_cast<uint32_t>(e.flags.GetByte(1)) << 8 |
           static_cast<uint32_t>(e.flags.GetByte(2)) << 16 | static_cast<uint32_t>(e.flags.GetByte(3)) << 24;
}

uint32_t EntityWordB(const CEntity& e)
{
    return static_cast<uint32_t>(e.flags.GetByte(4)) | static_cast<uint32_t>(e.flags.GetByte(5)) << 8 |
           static_cast<uint32_t>(e.visitMark) << 16;
}

// Restores the status, the flags and the visit mark. The entity keeps its own type: the type says
// which class the record is, and that is fixed by the class that was constructed.
void SetEntityWords(CEntity& e, uint32_t a, uint32_t b)
{
    // Dropping the three type bits leaves the status: a low byte of 0x1A gives status 3, and its
    // type bits, 2, are ignored.
    e.status = (a & 0xFF) >> 3;
    e.flags.SetByte(1, static_cast<uint8_t>(a >> 8));
    e.flags.SetByte(2, static_cast<uint8_t>(a >> 16));
    e.flags.SetByte(3, static_cast<uint8_t>(a >> 24));
    e.flags.SetByte(4, static_cast<uint8_t>(b));
    e.flags.SetByte(5, static_cast<uint8_t>(b >> 8));
    e.visitMark = static_cast<uint16_t>(b >> 16);
}

// A row is three floats and its spare word, 16 bytes, so the matrix fills 64 bytes. GetMatrixRows
// must use the same offsets.
void PutMatrixRows(uint8_t* out, const CMatrix& m)
{
    PutVector(out, m.right);
    PutU32(out + 12, m.rightSpare);
    PutVector(out + 16, m.forward);
    PutU32(out + 28, m.forwardSpare);
    PutVector(out + 32, m.up);
    PutU32(out + 44, m.upSpare);
    PutVector(out + 48, m.position);
    PutU32(out + 60, m.positionSpare);
}

// Fills the rows and spare words in place and leaves the matrix's attached render matrix as it
// was.
void GetMatrixRows(const uint8_t* in, CMatrix& m)
{
    m.right = GetVector(in);
    m.rightSpare = GetU32(in + 12);
    m.forward = GetVector(in + 16);
    m.forwardSpare = GetU32(in + 28);
    m.up = GetVector(in + 32);
    m.upSpare = GetU32(in + 44);
    m.position = GetVector(in + 48);
    m.positionSpare = GetU32(in + 60);
}

// Zeroes `bytes` bytes of record and writes the entity part.
void PutEntityRecord(uint8_t* record, uint32_t bytes, const CEntity& e)
{
    // The clearing has to come first, as it would wipe fields already written. It also makes bytes
    // that no field claims zero instead of whatever the buffer held before.
    std::memset(record, 0, bytes);
    PutMatrixRows(record + kMatrixAt, e.matrix);
    PutU32(record + kEntityWordsAt, EntityWordA(e));
    PutU32(record + kEntityWordsAt + 4, EntityWordB(e));
}

// ---- checks on stored values --------------------------------------------------------------------

bool IsModelId(int32_t model)
{
    return model >= 0 && model < kModelIdCount;
}

// The slot of a stored handle when it lies inside a pool of `size` slots, else -1.
int32_t StoredSlot(int32_t handle, int32_t size)
{
    // For a pool of 110 slots, slots 0 to 109 are accepted and slot 110 gives -1, so callers can
    // use the result as an array index.
    int32_t slot = PoolHandleSlot(static_cast<PoolHandle>(handle));
    return slot >= 0 && slot < size ? slot : -1;
}

// ---- vehicle records ---------------------------------------------------------------------------
constexpr uint32_t kVehicleCreationTypeAt = 500;

// Both passes of SaveVehiclePool ask this, so the answer must not change between them, or the
// counts and the entries would disagree.
bool IsSavedVehicle(const CVehicle& v)
{
    // The record has no fields for occupants, so a vehicle with a driver or a passenger is left
    // out of the block.
    if (v.m_pDriver)
        return false;
    for (const CPed* passenger : v.m_apPassengers) {
        if (passenger)
            return false;
    }
    // The block header has counts for cars and boats alone, so a mission vehicle of another kind
    // cannot be stored.
    return v.m_nCreationType == VEHICLE_CREATION_MISSION &&
           (v.m_nVehicleKind == VEHICLE_KIND_CAR || v.m_nVehicleKind == VEHICLE_KIND_BOAT);
}

void PutVehicleRecord(uint8_t* record, uint32_t bytes, const CVehicle& v)
{
    // This zeroes the whole record, so it must run before the creation type is written. Cars and
    // boats differ in record size but share these offsets.
    PutEntityRecord(record, bytes, v);
    PutU8(record + kVehicleCreationTypeAt, v.m_nCreationType);
}

void GetVehicleRecord(const uint8_t* record, CVehicle& v)
{
    GetMatrixRows(record + kMatrixAt, v.matrix);
    // Replaces the creation type that the loader passed to the constructor.
    v.m_nCreationType = record[kVehicleCreationTypeAt];
    SetEntityWords(v, GetU32(record + kEntityWordsAt), GetU32(record + kEntityWordsAt + 4));
}

// ---- ped records ---------------------------------------------------------------------------------
constexpr uint32_t kPedCreatorAt = 352;
constexpr uint32_t kPedHealthAt = 704;
constexpr uint32_t kPedArmourAt = 708;
constexpr uint32_t kPedWeaponsAt = 860;
// The fields written per weapon fill 21 of these 24 bytes; the last three stay zero from the
// clearing of the record.
constexpr uint32_t kPedWeaponBytes = 24;
constexpr uint32_t kPedCurrentWeaponSlotAt = 1176;
constexpr uint32_t kPedWeaponCountAt = 1177;
constexpr uint32_t kPedWeaponAccuracyAt = 1179;
constexpr uint32_t kPlayerMaxStaminaAt = 1356;
constexpr uint32_t kPlayerTargetObjectsAt = 1388;

// These offsets count from the start of the entry, while the ones above count from the start of
// the ped record, which begins 10 bytes in.
constexpr uint32_t kPedEntryRecordAt = 10;
constexpr uint32_t kPedEntryMaxWantedAt = 1530;
constexpr uint32_t kPedEntryMaxChaosAt = 1534;
constexpr uint32_t kPedEntryModelNameAt = 1538;
constexpr uint32_t kModelNameBytes = 24;
// Ties the offsets to the sizes in the header: 1538 + 24 must be 1562 and 10 + 1520 must be 1530.
// A change to one side alone stops the build instead of shifting fields in the block.
static_assert(kPedEntryModelNameAt + kModelNameBytes == CPools::kPedEntryBytes);
static_assert(kPedEntryRecordAt + CPools::kPedRecordBytes == kPedEntryMaxWantedAt);

// A player sitting in a vehicle is not stored, which matches IsSavedVehicle leaving out occupied
// vehicles.
bool IsSavedPed(const CPed& ped)
{
    return ped.m_bInVehicle == 0 && ped.m_nPedType == PEDTYPE_PLAYER1;
}

void PutPedRecord(uint8_t* record, const CPed& ped)
{
    PutEntityRecord(record, CPools::kPedRecordBytes, ped);
    PutU8(record + kPedCreatorAt, ped.m_nCreator);
    PutFloat(record + kPedHealthAt, ped.m_fHealth);
    PutFloat(record + kPedArmourAt, ped.m_fArmour);
    for (int i = 0; i < CPed::kWeaponSlots; i++) {
        const CWeapon& w = ped.m_aWeapons[i];
        uint8_t* out = record + kPedWeaponsAt + i * kPedWeaponBytes;
        PutI32(out, w.type);
        PutI32(out + 4, w.state);
        PutI32(out + 8, w.ammoInClip);
        PutI32(out + 12, w.ammoTotal);
        PutU32(out + 16, w.timer);
        PutU8(out + 20, w.forwardFirePoint);
    }
    PutU8(record + kPedCurrentWeaponSlotAt, static_cast<uint8_t>(ped.m_nCurrentWeaponSlot));
    PutU8(record + kPedWeaponCountAt, ped.m_nWeaponCount);
    PutU8(record + kPedWeaponAccuracyAt, ped.m_nWeaponAccuracy);
    // The ped type stands in for a class check before the cast, so a ped of type PEDTYPE_PLAYER1
    // has to be a CPlayerPed.
    if (ped.m_nPedType == PEDTYPE_PLAYER1) {
        const CPlayerPed& player = static_cast<const CPlayerPed&>(ped);
        PutFloat(record + kPlayerMaxStaminaAt, player.m_fMaxStamina);
        for (int i = 0; i < CPlayerPed::kTargetObjects; i++)
            PutI32(record + kPlayerTargetObjectsAt + 4 * i, player.m_aTargetObjects[i]);
    }
}

// The fields every loaded ped takes from its record.
void GetPedRecord(const uint8_t* record, CPed& ped)
{
    // Of the entity part only the position is taken; the rotation rows, status and flags stay as
    // the constructor left them.
    ped.matrix.position = GetVector(record + kPositionAt);
    ped.m_fHealth = GetFloat(record + kPedHealthAt);
    ped.m_fArmour = GetFloat(record + kPedArmourAt);
    ped.m_nCreator = record[kPedCreatorAt];
    // The stored current slot is not read back: a loaded ped starts on weapon slot 0.
    ped.m_nCurrentWeaponSlot = 0;
    ped.m_nWeaponCount = record[kPedWeaponCountAt];
    for (int i = 0; i < CPed::kWeaponSlots; i++) {
        CWeapon& w = ped.m_aWeapons[i];
        const uint8_t* in = record + kPedWeaponsAt + i * kPedWeaponBytes;
        w.type = GetI32(in);
        w.state = GetI32(in + 4);
        w.ammoInClip = GetI32(in + 8);
        w.ammoTotal = GetI32(in + 12);
        w.timer = GetU32(in + 16);
        w.forwardFirePoint = in[20];
    }
}

// ---- object entries ------------------------------------------------------------------------------
constexpr uint32_t kObjectObjectFlagBits = 6;

// The field is 24 bytes wide whatever the packed size, so an entry's second matrix at 34 ends
// exactly at 58, where the creation kind begins.
void PutCompressed(uint8_t* out, const CMatrix& m)
{
    CCompressedMatrix packed;
    packed.Compress(m);
    packed.Write(out);
    std::memset(out + CCompressedMatrix::kSize, 0, 24 - CCompressedMatrix::kSize);
}

CMatrix GetCompressed(const uint8_t* in)
{
    CCompressedMatrix packed;
    packed.Read(in);
    CMatrix m;
    packed.Decompress(m);
    return m;
}

}  // namespace

// ---- lifetime ------------------------------------------------------------------------------------

void CPools::Initialise()
{
    // The old pointers are overwritten without being freed, so a second call needs a Shutdown
    // before it.
    ms_pPtrNodePool = new CPtrNodePool(kPtrNodes);
    ms_pEntryInfoNodePool = new CEntryInfoNodePool(kEntryInfoNodes);
    ms_pPedPool = new CPedPool(kPeds);
    ms_pVehiclePool = new CVehiclePool(kVehicles);
    ms_pBuildingPool = new CBuildingPool(kBuildings);
    ms_pTreadablePool = new CTreadablePool(kTreadables);
    ms_pObjectPool = new CObjectPool(kObjects);
    ms_pDummyPool = new CDummyPool(kDummys);
    ms_pAudioScriptObjectPool = new CAudioScriptObjectPool(kAudioScriptObjects);
}

void CPools::Shutdown()
{
    // The counts are read while all nine pools still exist; with a pool pointer null these calls
    // have nothing to ask.
    TraceMessage("PtrNodes left %d\n", ms_pPtrNodePool->GetNoOfUsedSpaces());
    TraceMessage("EntryInfoNodes left %d\n", ms_pEntryInfoNodePool->GetNoOfUsedSpaces());
    TraceMessage("Peds left %d\n", ms_pPedPool->GetNoOfUsedSpaces());
    TraceMessage("Vehicles left %d\n", ms_pVehiclePool->GetNoOfUsedSpaces());
    TraceMessage("Buildings left %d\n", ms_pBuildingPool->GetNoOfUsedSpaces());
    TraceMessage("Treadables left %d\n", ms_pTreadablePool->GetNoOfUsedSpaces());
    TraceMessage("Objects left %d\n", ms_pObjectPool->GetNoOfUsedSpaces());
    TraceMessage("Dummys left %d\n", ms_pDummyPool->GetNoOfUsedSpaces());
    TraceMessage("AudioScriptObjects left %d\n", ms_pAudioScriptObjectPool->GetNoOfUsedSpaces());
    TraceMessage("Shutdown pool started\n");
    // Each pointer is cleared right after its delete, so the accessors hand out null and not a
    // pointer to freed memory.
    delete ms_pPtrNodePool;
    ms_pPtrNodePool = nullptr;
    delete ms_pEntryInfoNodePool;
    ms_pEntryInfoNodePool = nullptr;
    delete ms_pPedPool;
    ms_pPedPool = nullptr;
    delete ms_pVehiclePool;
    ms_pVehiclePool = nullptr;
    delete ms_pBuildingPool;
    ms_pBuildingPool = nullptr;
    delete ms_pTreadablePool;
    ms_pTreadablePool = nullptr;
    delete ms_pObjectPool;
    ms_pObjectPool = nullptr;
    delete ms_pDummyPool;
    ms_pDummyPool = nullptr;
    delete ms_pAudioScriptObjectPool;
    ms_pAudioScriptObjectPool = nullptr;
    TraceMessage("Shutdown pool done\n");
}

int32_t CPools::CheckPoolsEmpty()
{
    int32_t used = ms_pPedPool->GetNoOfUsedSpaces() + ms_pVehiclePool->GetNoOfUsedSpaces();
    // This line is traced whatever the count, so the caller has to look at the result: 2 peds and
    // 1 vehicle left give 3.
    TraceMessage("pools have beem cleared \n");
    return used;
}

// ---- object slots --------------------------------------------------------------------------------

void CPools::MakeObjectSlotFree(int32_t slot)
{
    CObject* object = ms_pObjectPool->GetSlot(slot);
    if (!object)
        return;
    // A temporary object is simply ended. It leaves the world before the delete so that the world
    // does not keep a pointer to a freed slot.
    if (object->creationKind == OBJECT_KIND_TEMPORARY) {
        CWorld::RemoveEntity(object);
        delete object;
        return;
    }
    // A true answer means the projectile code has dealt with the object, so it must not be touched
    // again here.
    if (CProjectileInfo::RemoveIfThisIsAProjectile(object))
        return;
    // The new object is allocated while the old one still fills its slot, so it is bound to land
    // in a different one.
    CObject* moved = new CObject(object->modelIndex, false);
    if (!moved)
        return;  // no other slot: the object stays where it is
    // The old object leaves the world before its fields are copied, and the copy is then entered
    // by its own AddEntity call.
    CWorld::RemoveEntity(object);
    *moved = *object;
    // The copy takes over the render object and the kit matrix that goes with it.
    if (object->matrix.attached) {
        // Ownership passes along with the pointer, and the old pointer is cleared, so two matrices
        // never claim the same render matrix.
        moved->matrix.AttachRwMatrix(object->matrix.attached, object->matrix.ownsAttached);
        object->matrix.attached = nullptr;
    }
    CWorld::AddEntity(moved);
    // The assignment left both objects pointing at one render object. Clearing this side first
    // keeps the delete away from what the copy now uses.
    object->renderObject = nullptr;
    delete object;
    // The copied pointer belongs to those watching the old object, so the moved object starts with
    // no watchers.
    moved->watchers = nullptr;
}

// ---- vehicle block -------------------------------------------------------------------------------

bool CPools::SaveVehiclePool(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    uint32_t cars = 0;
    uint32_t boats = 0;
    for (int32_t i = 0; i < ms_pVehiclePool->GetSize(); i++) {
        const CVehicle* v = ms_pVehiclePool->GetSlot(i);
        if (v && IsSavedVehicle(*v)) {
            if (v->m_nVehicleKind == VEHICLE_KIND_CAR)
                cars++;
            else
                boats++;
        }
    }
    // Two cars and one boat need 2 * 1458 + 1166 + 8 = 4090 bytes.
    uint32_t total = cars * kCarEntryBytes + boats * kBoatEntryBytes + kVehicleBlockHeaderBytes;
    if (total > capacity)
        return false;
    PutU32(buffer, cars);
    PutU32(buffer + 4, boats);
    uint8_t* out = buffer + kVehicleBlockHeaderBytes;
    for (int32_t i = 0; i < ms_pVehiclePool->GetSize(); i++) {
        const CVehicle* v = ms_pVehiclePool->GetSlot(i);
        if (!v || !IsSavedVehicle(*v))
            continue;
        bool isCar = v->m_nVehicleKind == VEHICLE_KIND_CAR;
        // Entries are packed without padding: kind at 0, model at 4, handle at 6, record at 10.
        // Fields can therefore be unaligned, which the byte-wise helpers allow for.
        PutU32(out, static_cast<uint32_t>(v->m_nVehicleKind));
        PutI16(out + 4, v->modelIndex);
        PutU32(out + 6, ms_pVehiclePool->GetHandle(v));
        uint32_t recordBytes = isCar ? kCarRecordBytes : kBoatRecordBytes;
        PutVehicleRecord(out + kVehicleEntryHeaderBytes, recordBytes, *v);
        // Advances by 1458 for a car and 1166 for a boat, the same sizes that went into the total.
        out += kVehicleEntryHeaderBytes + recordBytes;
    }
    length = total;
    return true;
}

bool CPools::LoadVehiclePool(const uint8_t* buffer, uint32_t length)
{
    if (length < kVehicleBlockHeaderBytes)
        return false;
    // Held in 64 bits so that a huge count cannot wrap the size check: 3,000,000 cars need
    // 4,374,000,000 bytes, which in 32 bits would shrink to 79,032,704.
    uint64_t cars = GetU32(buffer);
    uint64_t boats = GetU32(buffer + 4);
    if (cars * kCarEntryBytes + boats * kBoatEntryBytes + kVehicleBlockHeaderBytes > length)
        return false;

    // Check every entry before creating anything: kinds that add up to the counts, handles inside
    // the pool and each slot named once, model ids that exist.
    std::array<bool, kVehicles> taken{};
    uint64_t carsSeen = 0;
    uint64_t boatsSeen = 0;
    uint32_t at = kVehicleBlockHeaderBytes;
    for (uint64_t n = 0; n < cars + boats; n++) {
        uint32_t kind = GetU32(buffer + at);
        if (kind == VEHICLE_KIND_CAR)
            carsSeen++;
        else if (kind == VEHICLE_KIND_BOAT)
            boatsSeen++;
        else
            return false;
        // Keeps the walk inside the length checked above. With counts of 0 cars and 1 boat, an
        // entry marked as a car would span 1458 bytes where only 1166 were accounted for.
        if (carsSeen > cars || boatsSeen > boats)
            return false;
        int32_t slot = StoredSlot(GetI32(buffer + at + 6), kVehicles);
        // A slot named twice would have a second vehicle constructed over the first, so a repeat
        // refuses the block.
        if (slot < 0 || taken[slot] || !IsModelId(GetI16(buffer + at + 4)))
            return false;
        taken[slot] = true;
        at += kind == VEHICLE_KIND_CAR ? kCarEntryBytes : kBoatEntryBytes;
    }

    at = kVehicleBlockHeaderBytes;
    for (uint64_t n = 0; n < cars + boats; n++) {
        const uint8_t* entry = buffer + at;
        bool isCar = GetU32(entry) == VEHICLE_KIND_CAR;
        int16_t model = GetI16(entry + 4);
        PoolHandle handle = GetU32(entry + 6);
        const uint8_t* record = entry + kVehicleEntryHeaderBytes;
        // The requests are flushed before the constructor runs, so that the model is loaded when
        // the vehicle is built from it.
        CModelStreamer::QueueModelLoad(model, 4);
        CModelStreamer::FlushModelRequests();
        if (isCar) {
            CModelStreamer::QueueModelLoad(model, 0);
            CModelStreamer::FlushModelRequests();
        }
        // Allocating at the stored handle puts the vehicle back in its saved slot; the constructor
        // then runs in that memory.
        void* slot = CVehicle::AllocateAtHandle(handle);
        CVehicle* vehicle = isCar ? static_cast<CVehicle*>(new (slot) CCar(model, VEHICLE_CREATION_TRAFFIC))
                                  : static_cast<CVehicle*>(new (slot) CBoat(model, VEHICLE_CREATION_TRAFFIC));
        // Must follow construction, which would overwrite these fields, and come before AddEntity,
        // which needs the final position.
        GetVehicleRecord(record, *vehicle);
        CWorld::AddEntity(vehicle);
        at += isCar ? kCarEntryBytes : kBoatEntryBytes;
    }
    return true;
}

// ---- object block --------------------------------------------------------------------------------

bool CPools::SaveObjectPool(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Projectiles and temporary objects are removed from the running game, not just skipped. This
    // happens before the capacity check, so it holds even when the save answers false.
    CProjectileInfo::RemoveAllProjectiles();
    CObject::PurgeTemporaries();
    uint32_t count = 0;
    for (int32_t i = 0; i < ms_pObjectPool->GetSize(); i++) {
        const CObject* object = ms_pObjectPool->GetSlot(i);
        if (object && object->creationKind == OBJECT_KIND_MISSION)
            count++;
    }
    // Three objects need 3 * 84 + 4 = 256 bytes.
    uint32_t total = count * kObjectEntryBytes + 4;
    if (total > capacity)
        return false;
    PutU32(buffer, count);
    uint8_t* out = buffer + 4;
    for (int32_t i = 0; i < ms_pObjectPool->GetSize(); i++) {
        const CObject* object = ms_pObjectPool->GetSlot(i);
        if (!object || object->creationKind != OBJECT_KIND_MISSION)
            continue;
        PutI16(out, object->modelIndex);
        PutU32(out + 2, ms_pObjectPool->GetHandle(object));
        PutCompressed(out + 6, object->matrix);
        PutFloat(out + 30, object->uprootLimit);
        PutCompressed(out + 34, object->placementMatrix);
        PutU8(out + 58, object->creationKind);
        // Each of the low six flag bits gets a byte of its own at 59 to 64: flags 0x05 are stored
        // as 1, 0, 1, 0, 0, 0.
        for (uint32_t bit = 0; bit < kObjectObjectFlagBits; bit++)
            PutU8(out + 59 + bit, (object->objectFlags >> bit) & 1);
        PutU8(out + 65, object->flags.hadCollision ? 1 : 0);
        PutFloat(out + 66, object->damageMultiplier);
        PutU8(out + 70, object->damageEffect);
        PutU8(out + 71, object->collisionKind);
        PutU32(out + 72, object->removalTime);
        PutU32(out + 76, EntityWordA(*object));
        PutU32(out + 80, EntityWordB(*object));
        out += kObjectEntryBytes;
    }
    length = total;
    return true;
}

bool CPools::LoadObjectPool(const uint8_t* buffer, uint32_t length)
{
    if (length < 4)
        return false;
    uint64_t count = GetU32(buffer);
    if (count * kObjectEntryBytes + 4 > length)
        return false;
    // A separate pass, so that a bad last entry is found before the first object has been created.
    for (uint64_t n = 0; n < count; n++) {
        const uint8_t* entry = buffer + 4 + n * kObjectEntryBytes;
        if (StoredSlot(GetI32(entry + 2), kObjects) < 0 || !IsModelId(GetI16(entry)))
            return false;
    }

    for (uint64_t n = 0; n < count; n++) {
        const uint8_t* entry = buffer + 4 + n * kObjectEntryBytes;
        int16_t model = GetI16(entry);
        PoolHandle handle = GetU32(entry + 2);
        CMatrix matrix = GetCompressed(entry + 6);
        CMatrix placement = GetCompressed(entry + 34);
        // The slot may already be in use. Its occupant is turned into a dummy first, because the
        // new object has to take exactly this slot.
        if (CObject* occupant = ms_pObjectPool->GetSlot(PoolHandleSlot(handle)))
            CPopulation::ConvertObjectToDummy(occupant);
        CObject* object = new (handle) CObject(model, false);
        object->matrix.Assign(matrix);
        object->uprootLimit = GetFloat(entry + 30);
        object->placementMatrix.Assign(placement);
        object->creationKind = entry[58];
        // The mask clears the low six bits (0x3F) and keeps the top two from the constructor. The
        // stored bytes then set bits again, a nonzero byte counting as set.
        uint8_t objectFlags = object->objectFlags & ~((1u << kObjectObjectFlagBits) - 1);
        for (uint32_t bit = 0; bit < kObjectObjectFlagBits; bit++) {
            if (entry[59 + bit])
                objectFlags |= 1u << bit;
        }
        object->objectFlags = objectFlags;
        object->damageMultiplier = GetFloat(entry + 66);
        object->damageEffect = entry[70];
        object->collisionKind = entry[71];
        object->removalTime = GetU32(entry + 72);
        SetEntityWords(*object, GetU32(entry + 76), GetU32(entry + 80));
        // Starts the object without a collision, whatever was stored. It has to follow
        // SetEntityWords, which rewrites the flag bytes.
        object->flags.hadCollision = false;
        CWorld::AddEntity(object);
    }
    return true;
}

// ---- ped block -----------------------------------------------------------------------------------

bool CPools::SavePedPool(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    uint32_t count = 0;
    for (int32_t i = 0; i < ms_pPedPool->GetSize(); i++) {
        const CPed* ped = ms_pPedPool->GetSlot(i);
        if (ped && IsSavedPed(*ped))
            count++;
    }
    // One player entry makes a block of 1562 + 4 = 1566 bytes; with no player on foot it is just
    // the 4-byte count.
    uint32_t total = count * kPedEntryBytes + 4;
    if (total > capacity)
        return false;
    PutU32(buffer, count);
    uint8_t* out = buffer + 4;
    for (int32_t i = 0; i < ms_pPedPool->GetSize(); i++) {
        const CPed* ped = ms_pPedPool->GetSlot(i);
        if (!ped || !IsSavedPed(*ped))
            continue;
        PutU32(out, static_cast<uint32_t>(ped->m_nPedType));
        PutI16(out + 4, ped->modelIndex);
        PutU32(out + 6, ms_pPedPool->GetHandle(ped));
        PutPedRecord(out + kPedEntryRecordAt, *ped);
        // The two limits are global values, not part of the ped, but they travel in its entry and
        // are restored with it.
        PutI32(out + kPedEntryMaxWantedAt, CWantedLevel::MaximumWantedLevel);
        PutI32(out + kPedEntryMaxChaosAt, CWantedLevel::MaximumChaos);
        // The model information's 24-byte name, so the load can give the model slot that name.
        std::memset(out + kPedEntryModelNameAt, 0, kModelNameBytes);
        // Without model information the name field stays all zero.
        if (const CModelInfo* info = CModelInfoStore::GetModelInfo(ped->modelIndex)) {
            const char* name = info->GetName();
            // Copies at most 23 characters, so the last byte stays zero: a 30-character name keeps
            // its first 23.
            std::memcpy(out + kPedEntryModelNameAt, name, std::min<size_t>(std::strlen(name), kModelNameBytes - 1));
        }
        out += kPedEntryBytes;
    }
    length = total;
    return true;
}

bool CPools::LoadPedPool(const uint8_t* buffer, uint32_t length)
{
    if (length < 4)
        return false;
    uint64_t count = GetU32(buffer);
    if (count * kPedEntryBytes + 4 > length)
        return false;
    std::array<bool, kPeds> taken{};
    for (uint64_t n = 0; n < count; n++) {
        const uint8_t* entry = buffer + 4 + n * kPedEntryBytes;
        // An entry of another type is not checked, as the second pass skips it too, but it still
        // takes up a full 1562 bytes.
        if (GetU32(entry) != PEDTYPE_PLAYER1)
            continue;
        int32_t slot = StoredSlot(GetI32(entry + 6), kPeds);
        if (slot < 0 || taken[slot] || !IsModelId(GetI16(entry + 4)))
            return false;
        taken[slot] = true;
    }

    for (uint64_t n = 0; n < count; n++) {
        const uint8_t* entry = buffer + 4 + n * kPedEntryBytes;
        // Only the player's ped is ever saved; an entry of any other ped type is passed over.
        if (GetU32(entry) != PEDTYPE_PLAYER1)
            continue;
        int16_t model = GetI16(entry + 4);
        PoolHandle handle = GetU32(entry + 6);
        const uint8_t* record = entry + kPedEntryRecordAt;
        // Set only when a player entry is present; a block without one leaves both limits alone.
        CWantedLevel::MaximumWantedLevel = GetI32(entry + kPedEntryMaxWantedAt);
        CWantedLevel::MaximumChaos = GetI32(entry + kPedEntryMaxChaosAt);
        // The stored name need not end in a terminator.
        char modelName[kModelNameBytes + 1] = {};
        // The buffer is one byte longer than the field and starts zeroed, so a name that fills all
        // 24 bytes still ends in a terminator.
        std::memcpy(modelName, entry + kPedEntryModelNameAt, kModelNameBytes);
        // The model slot gets its named model before the player is constructed.
        CModelStreamer::ReplaceModelByName(model, modelName, 1);
        CModelStreamer::FlushModelRequests();

        CPlayerPed* player = new (CPed::PoolNewAtIndex(handle)) CPlayerPed();
        // Stamina and target objects exist only on CPlayerPed, so they are read here and not in
        // GetPedRecord.
        player->m_fMaxStamina = GetFloat(record + kPlayerMaxStaminaAt);
        for (int i = 0; i < CPlayerPed::kTargetObjects; i++)
            player->m_aTargetObjects[i] = GetI32(record + kPlayerTargetObjectsAt + 4 * i);
        GetPedRecord(record, *player);
        // The stored accuracy is not used; a loaded player gets 100.
        player->m_nWeaponAccuracy = 100;
        // Points the focus player's entry at the new ped before it enters the world.
        gPlayers[FocusPlayerIndex].ped = player;
        CWorld::AddEntity(player);
    }
    return true;
}
