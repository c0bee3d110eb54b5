/*
 * Translates between the named one-bit flags and five numbered bytes. GetByte gathers flags
 * through Pack, and SetByte spreads a byte back over them through Bit. The two switches mirror
 * each other: a flag's place in its Pack call must equal its bit index in SetByte, or a stored
 * byte comes back as different flags.
 */
#include "world/EntityFlags.h"

namespace {

uint8_t Pack(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7)
{
    // Shifts bind tighter than |, so b0 and b2 alone give 1 | 4 = 5; all eight give 255, which
    // still fits the byte.
    return static_cast<uint8_t>(b0 | b1 << 1 | b2 << 2 | b3 << 3 | b4 << 4 | b5 << 5 | b6 << 6 | b7 << 7);
}

bool Bit(uint8_t value, int bit)
{
    // Reads as (value >> bit) & 1: for value 5, bit 2 gives 1 and bit 1 gives 0.
    return (value >> bit & 1) != 0;
}

}  // namespace

uint8_t EntityFlags::GetByte(int number) const
{
    switch (number) {
    case 1:
        return Pack(usesCollision, pedCollisionStepMark, isStatic, frictionApplied, isPedBody, wasStuck,
                    collisionsResolved, recordsContacts);
    case 2:
        return Pack(needsSecondLogicPass, explosionProof, isVisible, hadCollision, isBurnt, ignoresLightLevel,
                    isBigBuilding, isDamaged);
    case 3:
        return Pack(bulletProof, fireProof, collisionProof, meleeProof, onlyDamagedByPlayer, streamingExempt,
                    hiddenByCullZone, hidesWhatStandsOnIt);
    case 4:
        return Pack(removeOnUpdate, touchingStatic, isBeingDrawn, floats, isHideableBuilding, drawLast, hiddenInOwnView,
                    skipDraw);
    case 5:
        // The seven upper bits are written as 0 and SetByte ignores them, so they don't survive a
        // round trip.
        return Pack(fadeMark, false, false, false, false, false, false, false);
    default:
        return 0;
    }
}

void EntityFlags::SetByte(int number, uint8_t v)
{
    switch (number) {
    // Each of bytes 1 to 4 replaces all eight of its flags, so a clear bit clears its flag; to
    // change one flag this way, start from GetByte's value.
    case 1:
        usesCollision = Bit(v, 0);
        pedCollisionStepMark = Bit(v, 1);
        isStatic = Bit(v, 2);
        frictionApplied = Bit(v, 3);
        isPedBody = Bit(v, 4);
        wasStuck = Bit(v, 5);
        collisionsResolved = Bit(v, 6);
        recordsContacts = Bit(v, 7);
        break;
    case 2:
        needsSecondLogicPass = Bit(v, 0);
        explosionProof = Bit(v, 1);
        isVisible = Bit(v, 2);
        hadCollision = Bit(v, 3);
        isBurnt = Bit(v, 4);
        ignoresLightLevel = Bit(v, 5);
        isBigBuilding = Bit(v, 6);
        isDamaged = Bit(v, 7);
        break;
    case 3:
        bulletProof = Bit(v, 0);
        fireProof = Bit(v, 1);
        collisionProof = Bit(v, 2);
        meleeProof = Bit(v, 3);
        onlyDamagedByPlayer = Bit(v, 4);
        streamingExempt = Bit(v, 5);
        hiddenByCullZone = Bit(v, 6);
        hidesWhatStandsOnIt = Bit(v, 7);
        break;
    case 4:
        removeOnUpdate = Bit(v, 0);
        touchingStatic = Bit(v, 1);
        isBeingDrawn = Bit(v, 2);
        floats = Bit(v, 3);
        isHideableBuilding = Bit(v, 4);
        drawLast = Bit(v, 5);
        hiddenInOwnView = Bit(v, 6);
        skipDraw = Bit(v, 7);
        break;
    case 5:
        fadeMark = Bit(v, 0);
        break;
    default:
        break;
    }
}
