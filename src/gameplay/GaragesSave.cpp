// The garages' block of a saved game: the shared state, the three car stores and the 32 records,
// 5484 bytes, little-endian. References to entities are written as zeros and found again after
// loading; the bytes the layout leaves unused are zeros and are ignored.
#include <cmath>
#include <cstring>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "gameplay/Garages.h"

namespace
{
constexpr uint32_t kStoresOffset = 40;
// The stores start after ten 4-byte values (40 bytes) and hold 3 x 6 records of 40 bytes: 40 + 720
// = 760.
constexpr uint32_t kGaragesOffset = 760;
constexpr uint32_t kEntryBytes = 140;
constexpr uint32_t kUsedBytes = kGaragesOffset + CGarages::kMaxGarages * kEntryBytes;  // 5240

// Writes one fixed 140-byte entry. ReadGarage takes the fields by position alone, with no tags, so
// a change of order or width here must be made there too.
void WriteGarage(CBoundedWriter& out, const CGarage& garage)
{
    const size_t start = out.Position();
    out.U8(static_cast<uint8_t>(garage.kind));
    out.U8(static_cast<uint8_t>(garage.doorState));
    out.U8(garage.reservedByte);
    out.U8(garage.closingBecausePlayerLeft);
    out.U8(garage.inactive);
    out.U8(garage.repainted);
    out.Zeros(2);
    out.I32(garage.targetModel);
    out.Zeros(8);  // the door references
    out.U8(garage.door1Key);
    out.U8(garage.door2Key);
    out.U8(garage.door1IsDummy);
    out.U8(garage.door2IsDummy);
    out.U8(garage.findDoorsAgain);
    out.U8(garage.rotatingDoor);
    out.U8(garage.cameraOff);
    out.Zeros(1);
    // The box goes out as pairs per axis (x1, x2, y1, ...), not corner by corner as AddGarage
    // takes it.
    for (float value : {garage.x1, garage.x2, garage.y1, garage.y2, garage.z1, garage.z2, garage.doorPosition,
                        garage.doorTravel, garage.door1X, garage.door1Y, garage.door2X, garage.door2Y,
                        garage.door1BaseZ, garage.door2BaseZ})
        out.F32(value);
    out.U32(garage.timer);
    out.U8(garage.scriptBits);
    out.Zeros(3);
    out.Zeros(4);  // the target car's reference
    out.I32(garage.reservedWord);
    garage.reservedCar.Write(out);
    // Pads by what was really written: the fields end at byte 138, so 2 zeros bring the entry to
    // 140.
    out.Zeros(start + kEntryBytes - out.Position());
}

// Reads the entry into the record; false when it cannot be used (the record is then freed).
bool ReadGarage(CBoundedReader& in, CGarage& garage)
{
    // Kind and door state stay in locals until checked, so no unknown number is cast into the
    // enums.
    const uint8_t kind = in.U8();
    const uint8_t doorState = in.U8();
    garage.reservedByte = in.U8();
    garage.closingBecausePlayerLeft = in.U8();
    garage.inactive = in.U8();
    garage.repainted = in.U8();
    in.Skip(2);
    garage.targetModel = in.I32();
    in.Skip(8);
    garage.door1Key = in.U8();
    garage.door2Key = in.U8();
    garage.door1IsDummy = in.U8() != 0 ? 1 : 0;
    garage.door2IsDummy = in.U8() != 0 ? 1 : 0;
    in.U8();  // find-doors-again: set below
    garage.rotatingDoor = in.U8();
    garage.cameraOff = in.U8();
    in.Skip(1);
    for (float* value : {&garage.x1, &garage.x2, &garage.y1, &garage.y2, &garage.z1, &garage.z2,
                         &garage.doorPosition, &garage.doorTravel, &garage.door1X, &garage.door1Y,
                         &garage.door2X, &garage.door2Y, &garage.door1BaseZ, &garage.door2BaseZ})
        *value = in.F32();
    garage.timer = in.U32();
    garage.scriptBits = in.U8();
    in.Skip(3 + 4);
    in.I32();  // the reserved word: 0 after loading
    garage.reservedCar.Read(in);
    // The whole entry is consumed before the first return below, so a refused garage still leaves
    // the reader at the start of the next one.
    in.Skip(kEntryBytes - 138);

    garage.doorState = doorState <= static_cast<uint8_t>(GarageDoorState::CrusherShaking)
                           ? static_cast<GarageDoorState>(doorState)
                           : GarageDoorState::Closed;
    // A free record is normal and goes without a trace, unlike the unknown kinds below.
    if (kind == 0)
        return false;
    if (kind > static_cast<uint8_t>(GarageKind::DeliverAndStayShut)) {
        TraceMessage("A saved garage of kind %u is left out\n", kind);
        return false;
    }
    for (float value : {garage.x1, garage.x2, garage.y1, garage.y2, garage.z1, garage.z2}) {
        if (!std::isfinite(value)) {
            TraceMessage("A saved garage whose box is not finite is left out\n");
            return false;
        }
    }
    garage.kind = static_cast<GarageKind>(kind);
    return true;
}
} // namespace

bool CGarages::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Set first, so that every failing return leaves a length of 0.
    length = 0;
    // Must come before the stores are written, as it puts the cars standing in the garages into
    // them. It also runs when the buffer is then refused.
    CloseCarStoresBeforeSave();
    if (!buffer || capacity < kSaveBlockBytes) {
        TraceMessage("The garages' block needs %u bytes, %u are free\n", kSaveBlockBytes, capacity);
        return false;
    }
    CBoundedWriter out(buffer, capacity);
    out.I32(numGarages);
    out.I32(freeBombs ? 1 : 0);
    out.I32(freeResprays ? 1 : 0);
    out.I32(reservedCounter);
    out.I32(deliveries118);
    out.I32(deliveries116);
    for (uint32_t mask : deliveredMasks)
        out.U32(mask);
    out.U32(lastStoreFullHelpTime);
    // Interleaved: record 0 of all three stores, then record 1 of all three, and so on. Car 1 of
    // store 2 is the sixth record, at 40 + 5 x 40 = 240.
    for (int32_t car = 0; car < kCarsPerStore; car++) {
        for (int32_t store = 0; store < kNumCarStores; store++) {
            carStores[store][car].Write(out);
            out.Zeros(CStoredCar::kRecordBytes - CStoredCar::kWrittenBytes);
        }
    }
    for (const CGarage& garage : garages)
        WriteGarage(out, garage);
    out.Zeros(kSaveBlockBytes - kUsedBytes);
    // The position check catches a layout whose fields no longer add up to the block size, even
    // when nothing overran the buffer.
    if (out.Failed() || out.Position() != kSaveBlockBytes)
        return false;
    length = kSaveBlockBytes;
    return true;
}

bool CGarages::Load(const uint8_t* buffer, uint32_t length)
{
    // Done before the length check, so a refused block also leaves these garages shut, with their
    // cars in the stores. An accepted block then overwrites the stores.
    CloseCarStoresBeforeSave();
    if (!buffer || length < kSaveBlockBytes) {
        TraceMessage("The garages' saved block of %u bytes is too short (%u); the garages are kept\n", length,
                     kSaveBlockBytes);
        return false;
    }
    CBoundedReader in(buffer, kSaveBlockBytes);
    const int32_t count = in.I32();
    // A count of 40 becomes 32 and -1 becomes 0. It does not limit the loop below, which reads all
    // 32 entries.
    numGarages = count < 0 ? 0 : (count > kMaxGarages ? kMaxGarages : count);
    freeBombs = in.I32() != 0;
    freeResprays = in.I32() != 0;
    reservedCounter = in.I32();
    deliveries118 = in.I32();
    deliveries116 = in.I32();
    for (uint32_t& mask : deliveredMasks)
        mask = in.U32();
    lastStoreFullHelpTime = in.U32();
    for (int32_t car = 0; car < kCarsPerStore; car++) {
        for (int32_t store = 0; store < kNumCarStores; store++) {
            CStoredCar& record = carStores[store][car];
            record.Read(in);
            in.Skip(CStoredCar::kRecordBytes - CStoredCar::kWrittenBytes);
            // Only this record is emptied; the ones after it keep their places, so a store can
            // have gaps.
            if (!record.IsEmpty() && !record.IsRestorable(true))
                record.Clear();
        }
    }
    for (CGarage& garage : garages) {
        // Starts from defaults, since ReadGarage skips the entity references and the reserved word
        // instead of setting them.
        garage = CGarage();
        if (!ReadGarage(in, garage)) {
            // ReadGarage may have filled many fields before refusing, so the record is reset once
            // more.
            garage = CGarage();
            continue;
        }
    }
    // Doors and cars are found again in this world.
    for (CGarage& garage : garages) {
        // Runs once all the records are in, and passes over the ones freed above.
        if (garage.kind == GarageKind::None)
            continue;
        garage.findDoorsAgain = 1;
        garage.CheckDoorObjects(true);
        if (garage.kind == GarageKind::Crusher)
            garage.UpdateCrusherArm();
        else
            garage.UpdateDoorObjects();
        // Doors not streamed in yet are looked for again at the next door update.
        if (!garage.door1 && !garage.door2)
            garage.findDoorsAgain = 1;
    }
    std::memset(messageKey, 0, sizeof(messageKey));
    // With start and end both 0, no time satisfies start < now < end, so nothing shows.
    messageStartTime = 0;
    messageEndTime = 0;
    cameraInGarage = false;
    // The camera results point into the table, whose records now describe other garages; the next
    // update finds them anew.
    playerGarage = nullptr;
    garageNearPlayerVehicle = nullptr;
    // A false here comes after the shared state was replaced, whereas the early return above keeps
    // the garages.
    return !in.Failed();
}
