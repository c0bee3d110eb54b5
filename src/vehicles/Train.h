// CTrain: a carriage of the trains that run on the two looping tracks, and the tracks themselves.
// Nobody drives a train: its place on its track is a pure function of the game clock, computed
// from a speed profile built when the track is read (run at 15, brake to a halt at each station,
// stand, pull away), so nothing of a train is saved. The carriages of a train share its distance
// and sit at fixed offsets behind it. The first track carries two trains (three carriages and
// two), the second four trains of two carriages.
//
// The doors: the door state says what the doors are doing (closed, opening, open, closing); the
// two sliding door records hold where they are, and they alone say whether the doors stand fully
// open (AreDoorsFullyOpen), for the peds boarding and leaving, the ride camera and the level
// switch. The state moves the records, so the state is open exactly while they stand open.
#pragma once

#include <cstdint>

#include "vehicles/Door.h"
#include "vehicles/PathPoints.h"
#include "vehicles/Vehicle.h"

namespace kit {
struct Frame;
}

// CTrainTrackPoint: one point of a track.
struct CTrainTrackPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float distance = 0.0f;  // the horizontal length of the track before the point
};

class CTrain : public CVehicle
{
public:
    // Door states.
    static constexpr int16_t kDoorsClosed = 0;
    static constexpr int16_t kDoorsOpening = 1;
    static constexpr int16_t kDoorsOpen = 2;
    static constexpr int16_t kDoorsClosing = 3;

    static constexpr int32_t kTrainModel = 124;
    static constexpr int32_t kSeats = 5;             // a carriage's passenger seats
    static constexpr int32_t kMaxTrackPoints = 32767;
    static constexpr int32_t kTracks = 2;
    static constexpr int32_t kMaxStations = 4;
    static constexpr int32_t kMaxStages = 4 * kMaxStations + 2;
    static constexpr int32_t kMaxTrains = 4;         // on one track
    static constexpr uint32_t kFirstTrackCycle = 131072;   // ms of game time once round
    static constexpr uint32_t kSecondTrackCycle = 262144;
    static constexpr uint32_t kTrainSpacing = 65536;       // ms between the trains of a track

    // One track and the trains on it.
    struct Track
    {
        CTrainTrackPoint* points = nullptr;  // null while the track is not loaded
        int16_t count = 0;
        float total = 0.0f;  // including the segment back to point 0
        float stations[kMaxStations] = {};
        int32_t stationCount = 0;
        CSpeedStage stages[kMaxStages];
        int32_t stageCount = 0;  // the end marker included
        float cycleTime = 0.0f;  // profile time units
        float distance[kMaxTrains] = {};
        float speed[kMaxTrains] = {};
    };

    // ---- the carriage --------------------------------------------------------------------------
    float m_fCarriageOffset = 0.0f;  // behind the train's distance: 0, 20 or 40
    int16_t m_nCarriageIndex = 0;    // among its track's carriages; staggers the far updates
    int16_t m_nFar = 0;              // 1 beyond 250 units of the camera (horizontally)
    int16_t m_nSegment = 0;          // the track point its segment starts at; where the search begins
    int16_t m_nAheadSegment = 0;     // where the search for its point 20 ahead begins, kept as it moves on
    int16_t m_nTrainNumber = 0;      // which train of its track
    float m_fStepSpeed = 0.0f;       // the speed value / 60
    uint8_t m_bDoorsArmed = 1;       // the doors open at the next station; cleared once they closed
    uint8_t m_bAtStation = 0;        // the train stands (speed value at most 0.001)
    uint8_t m_bFrontCarriage = 0;    // front lights; clears the track ahead
    uint8_t m_bRearCarriage = 0;     // rear lights
    uint8_t m_nTrackId = 0;          // 0 on the first track, 1 on the second
    uint32_t m_nDoorTimer = 0;       // game ms at which the current door movement ends
    int16_t m_nDoorState = kDoorsClosed;
    // The sliding doors on either side: the left one opens to 0.8, the right one to -0.8.
    CTrainDoor m_aDoors[2];
    kit::Frame* m_apDoorFrames[3] = {};  // by component id: 1 left, 2 right (0 stays null)

    // Kind 2, status 6, the model's handling and instance, five seats, the doors closed and armed.
    CTrain(int32_t modelIndex, uint8_t creationType);

    // ---- entity operations ---------------------------------------------------------------------
    // The vehicle's model, then the door frames; the carriage keeps its five seats.
    void AssignModel(int32_t model) override;
    void StepLogic() override;
    // The front lights of a front carriage facing the camera, the red lights of a rear one.
    void PrepareDraw() override;

    // ---- doors and passengers --------------------------------------------------------------------
    // Both doors to the share 0..1 of their open position, and their frames with them when the
    // carriage has a render object.
    void OpenDoors(float ratio);
    bool AreDoorsFullyOpen() const { return m_aDoors[0].IsFullyOpen() && m_aDoors[1].IsFullyOpen(); }
    // The ped that boarded takes the seat of its door code (2, 3 or 4) when that is free, else
    // the first free of seats 0..4; false (nothing changed) when all five are taken.
    bool AddPassenger(CPed* ped);

    // ---- the tracks --------------------------------------------------------------------------------
    static Track tracks[kTracks];

    // Reads a track file (once, while the track has no points): the points shifted `side` to the
    // left of the recorded line, their distances, put on the ground below them, and the speed
    // profile of its stations (a station that lies past the end less 40 is dropped, traced).
    // Nothing when the file is refused: that track runs no train.
    static void LoadTrack(const char* fileName, Track& track, int32_t stationCount, const float* stations, float side);
    // Reads the tracks not yet loaded and creates the carriages; level load, re-initialise, after
    // a saved game was read.
    static void InitTrains();
    // Frees both tracks; game shutdown.
    static void FreeTracks();
    // The trains' distances along their tracks from the game clock; per frame, before the world
    // steps the vehicles. The first track's trains move on only while the camera is in its area.
    static void UpdateTrackDistances();

private:
    void StepDoors();
    void PickLevelOfDetail();
    void ClearTrackAhead();
};
