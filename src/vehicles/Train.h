// CTrain: a carriage of the trains that run on the two tracks, and the tracks themselves.
#pragma once

#include <cstdint>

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

    // Vehicle kind train, doors closed.
    CTrain(int32_t modelIndex, uint8_t creationType);

    // Reads the track files and creates the trains; level load, re-initialise, after a saved game was read.
    static void InitTrains();
    // Frees the track data; game shutdown.
    static void FreeTracks();
    // Moves the trains along their tracks; per frame.
    static void UpdateTrackDistances();
};
