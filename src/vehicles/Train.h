// CTrain: a carriage of the trains that run on the two tracks, and the tracks themselves.
#pragma once

#include <cstdint>

#include "vehicles/Door.h"
#include "vehicles/Vehicle.h"

class CTrain : public CVehicle
{
public:
    // Door states.
    static constexpr int16_t kDoorsClosed = 0;
    static constexpr int16_t kDoorsOpening = 1;
    static constexpr int16_t kDoorsOpen = 2;
    static constexpr int16_t kDoorsClosing = 3;

    int16_t m_nDoorState = kDoorsClosed;
    // The sliding doors on either side: the left one opens to 0.8, the right one to -0.8.
    CTrainDoor m_aDoors[2];

    // Vehicle kind train, doors closed.
    CTrain(int32_t modelIndex, uint8_t creationType);

    // Both doors stand fully open.
    bool AreDoorsFullyOpen() const { return m_aDoors[0].IsFullyOpen() && m_aDoors[1].IsFullyOpen(); }
    // The ped that boarded takes the seat of its door code (2, 3 or 4) when that is free, else
    // the first free of seats 0..4; false (nothing changed) when all five are taken.
    bool AddPassenger(CPed* ped);

    // Reads the track files and creates the trains; level load, re-initialise, after a saved game was read.
    static void InitTrains();
    // Frees the track data; game shutdown.
    static void FreeTracks();
    // Moves the trains along their tracks; per frame.
    static void UpdateTrackDistances();

    uint8_t m_nTrackId = 0;  // 0 on the first track, 1 on the second
};
