// EntityFlags: the one-bit flags of an entity, kept in five bytes. Byte 1 is the byte after the
// entity's type-and-status byte; bit 0 is the lowest bit. Save blocks store the bytes, so each byte
// can be packed and unpacked by number.
#pragma once

#include <cstdint>

struct EntityFlags
{
    // byte 1
    bool usesCollision : 1 = false;
    bool pedCollisionStepMark : 1 = false;
    bool isStatic : 1 = false;
    bool frictionApplied : 1 = false;
    bool isPedBody : 1 = false;
    bool wasStuck : 1 = false;
    bool collisionsResolved : 1 = false;
    bool recordsContacts : 1 = false;
    // byte 2
    bool needsSecondLogicPass : 1 = false;
    bool explosionProof : 1 = false;
    bool isVisible : 1 = false;
    bool hadCollision : 1 = false;
    bool isBurnt : 1 = false;
    bool ignoresLightLevel : 1 = false;
    bool isBigBuilding : 1 = false;
    bool isDamaged : 1 = false;
    // byte 3
    bool bulletProof : 1 = false;
    bool fireProof : 1 = false;
    bool collisionProof : 1 = false;
    bool meleeProof : 1 = false;
    bool onlyDamagedByPlayer : 1 = false;
    bool streamingExempt : 1 = false;
    bool hiddenByCullZone : 1 = false;
    bool hidesWhatStandsOnIt : 1 = false;
    // byte 4
    bool removeOnUpdate : 1 = false;
    bool touchingStatic : 1 = false;
    bool isBeingDrawn : 1 = false;
    bool floats : 1 = false;
    bool isHideableBuilding : 1 = false;
    bool drawLast : 1 = false;
    bool hiddenInOwnView : 1 = false;
    bool skipDraw : 1 = false;
    // byte 5
    bool fadeMark : 1 = false;
    // Not stored in the bytes: a radar blip names the entity (vehicles, peds and objects); the
    // radar sets it again when it reads its blips.
    bool hasBlip : 1 = false;

    // Flag byte 1..5 as stored; 0 for any other number.
    uint8_t GetByte(int number) const;
    // Sets the flags of byte 1..5 from `value`; other numbers change nothing.
    void SetByte(int number, uint8_t value);
};
