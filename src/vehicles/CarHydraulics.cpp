// The hydraulic suspension of model 135. The player's record owns one copy of the model's
// collision model, and the hydraulic car moves the four suspension lines of that copy: lowered or
// on the handling's own lines by the lift counter, raised by the horn, each wheel lifted by the
// right stick, with the pump's sounds. Every line moved keeps the ground contact where it was.
//
// The two line forms, per wheel (upper limit, lower limit):
//   lowered: (upper - 0.12, upper - 0.12 - (travel - 0.14)), the travel 0.14 shorter;
//   raised:  the handling's own (upper, lower).
// A wheel's line stands at a factor f between them: limits = lowered + f x (raised - lowered).
// Below counter 100 a wheel's lift is its factor (the stick lifts a corner out of the lowered
// car); at 100 and above the factor is 1 - lift (the raised car stands on its full lines and the
// stick lets a corner down). A suspension whose lowered travel would be 0 or less is never
// lowered: its lowered form is its raised one. A line's change is the move of its top (up
// positive): the wheel height follows it by 0.3, and the largest against the handling's travel is
// the pump's level.
#include <algorithm>
#include <cmath>

#include "core/Pad.h"
#include "loading/ModelInfo.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"

namespace {

constexpr float kLoweredDrop = 0.12f;     // the lowered form's upper limit lies this much lower
constexpr float kLoweredShorter = 0.14f;  // and its travel is this much shorter
constexpr uint16_t kCounterLowered = 0;
constexpr uint16_t kCounterStanding = 20;
constexpr uint16_t kCounterRaised = 100;
constexpr uint16_t kCounterRaisedTop = 104;
constexpr float kLowHeight = 0.1f;

constexpr int32_t kAudioPumpUp = 18;
constexpr int32_t kAudioPumpDown = 19;
constexpr int32_t kAudioPumpMove = 20;

struct Limits
{
    float upper, lower;
};

// The handling's limits and the lowered ones; false (the lowered ones the same as the raised)
// when lowering would leave no travel.
bool FormsOf(const CHandlingEntry* handling, Limits& raised, Limits& lowered)
{
    raised.upper = handling ? handling->m_fSuspensionUpperLimit : 0.0f;
    raised.lower = handling ? handling->m_fSuspensionLowerLimit : 0.0f;
    const float travel = raised.upper - raised.lower - kLoweredShorter;
    if (!(travel > 0.0f)) {
        lowered = raised;
        return false;
    }
    lowered.upper = raised.upper - kLoweredDrop;
    lowered.lower = lowered.upper - travel;
    return true;
}

}  // namespace

// The car takes the player's collision model: the car that had it goes back to its model's lines,
// and the copy is made anew from this car's model. False (nothing taken) without a model's
// collision model with the four lines, or when the copy cannot be made.
bool CCar::TakePlayerColModel()
{
    CModelInfo* info = GetModelInfo();
    CColModel* own = info ? info->colModel : nullptr;
    if (!own || own->numLines < kWheels)
        return false;
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    if (CVehicle* before = player.borrowingVehicle; before && before != this) {
        before->m_bUsePlayerColModel = false;
        if (before->m_nVehicleKind == VEHICLE_KIND_CAR)
            static_cast<CCar*>(before)->SetupSuspensionLines();
    }
    player.borrowingVehicle = nullptr;
    player.borrowedColModel = *own;
    if (player.borrowedColModel.numLines < kWheels) {
        TraceModelOnce(modelIndex, "Model %d: the hydraulics found no room for their lines\n");
        return false;
    }
    player.borrowingVehicle = this;
    m_bUsePlayerColModel = true;
    return true;
}

void CCar::SetHydraulicLines(const float factors[kWheels], bool keepWheelHeights, float* largestRise)
{
    CColModel& col = gPlayers[FocusPlayerIndex].borrowedColModel;
    Limits raised{}, lowered{};
    if (!FormsOf(m_pHandling, raised, lowered))
        TraceModelOnce(modelIndex, "Model %d: a lowered suspension would have no travel: it is never lowered\n");
    float largest = 0.0f;
    for (int32_t wheel = 0; wheel < kWheels; wheel++) {
        const float f = factors[wheel];
        const CCollisionLine before = col.lines[wheel];
        SetSuspensionLine(col, wheel, lowered.upper + f * (raised.upper - lowered.upper),
                          lowered.lower + f * (raised.lower - lowered.lower));
        const CCollisionLine& after = col.lines[wheel];

        // The ground stays where the wheel touched it.
        float& ratio = m_afSuspensionRatio[wheel];
        if (ratio < 1.0f) {
            const float contactZ = before.p0.z + ratio * (before.p1.z - before.p0.z);
            const float length = after.p0.z - after.p1.z;
            ratio = length > 0.0f ? std::min((after.p0.z - contactZ) / length, 1.0f) : 1.0f;
        }
        // The line's top moves most (the lowered form's end stands only 0.02 off the raised one's).
        const float change = after.p0.z - before.p0.z;
        if (!keepWheelHeights)
            m_afWheelPosZ[wheel] += 0.3f * change;
        if (std::fabs(change) > std::fabs(largest))
            largest = change;
    }
    GrowBoundsToLines(col);
    if (largestRise)
        *largestRise = largest;
}

void CCar::ProcessHydraulics()
{
    if (status != STATUS_PLAYER)
        return;
    const CPlayerState& player = gPlayers[FocusPlayerIndex];
    uint16_t& counter = m_nHydraulicCounter;
    const float standing[kWheels] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float low[kWheels] = {0.0f, 0.0f, 0.0f, 0.0f};

    // 1. The first frame: the copy, the counter and the lines of its form.
    if (!m_bUsePlayerColModel) {
        if (!TakePlayerColModel())
            return;
        counter = m_fHydraulicHeight <= kLowHeight ? kCounterLowered : kCounterStanding;
        if (counter == kCounterLowered)
            GetLinks().QueueAudioEvent(audioEntity, kAudioPumpDown, 0.0f);
        SetHydraulicLines(counter == kCounterLowered ? low : standing, true, nullptr);
        GetLinks().QueueAudioEvent(audioEntity, kAudioPumpDown, 0.0f);
        return;
    }
    if (player.gameState != PLAYERSTATE_PLAYING)
        return;

    // 2. The counter settles the car down, or lifts it off its lowered lines.
    if (counter > 19 || m_fHydraulicHeight <= 0.2f) {
        if (counter >= 1 && counter <= kCounterStanding && m_fHydraulicHeight < kLowHeight) {
            counter--;
            if (counter == 0)
                GetLinks().QueueAudioEvent(audioEntity, kAudioPumpDown, 0.0f);
        }
    } else if (counter == 0) {
        counter = kCounterStanding;
        for (float& z : m_afWheelPosZ)
            z -= 0.06f;
        GetLinks().QueueAudioEvent(audioEntity, kAudioPumpUp, 0.0f);
    } else {
        counter++;
    }

    const CPad* pad = CPad::ForIndex(0);
    // 3. The horn toggles between raised and the lowered or standing form.
    if (pad && pad->HornJustDown()) {
        if (counter < kCounterRaised)
            counter = kCounterRaised;
        else
            counter = m_fHydraulicHeight <= kLowHeight ? kCounterLowered : kCounterStanding;
        SetHydraulicLines(counter == kCounterLowered ? low : standing, true, nullptr);
        GetLinks().QueueAudioEvent(audioEntity, kAudioPumpDown, 0.0f);
        return;
    }

    // 4. The lifts of the four wheels from the right stick.
    const float lr = pad ? static_cast<float>(pad->GetTurretLeftRight()) / 128.0f : 0.0f;
    const float fb = pad ? static_cast<float>(pad->GetCarGunUpDown()) / 128.0f : 0.0f;
    float lifts[kWheels];
    lifts[CARWHEEL_FRONT_LEFT] = std::max(0.0f, -fb - lr);
    lifts[CARWHEEL_REAR_LEFT] = std::max(0.0f, fb - lr);
    lifts[CARWHEEL_FRONT_RIGHT] = std::max(0.0f, -fb + lr);
    lifts[CARWHEEL_REAR_RIGHT] = std::max(0.0f, fb + lr);
    float factors[kWheels];
    const bool raised = counter >= kCounterRaised;
    for (int32_t wheel = 0; wheel < kWheels; wheel++) {
        const float lift = std::min(lifts[wheel], 1.0f);
        factors[wheel] = raised ? 1.0f - lift : lift;
    }
    if (raised && counter < kCounterRaisedTop) {
        counter++;
        for (float& z : m_afWheelPosZ)
            z -= 0.1f;
    }
    float rise = 0.0f;
    SetHydraulicLines(factors, false, &rise);

    // 5. The pump, by how far the lines moved against the travel.
    const float travel = m_pHandling ? m_pHandling->m_fSuspensionUpperLimit - m_pHandling->m_fSuspensionLowerLimit : 0.0f;
    if (!(travel > 0.0f) || !(std::fabs(rise / travel) > 0.01f))
        return;
    const float q = std::clamp((rise + travel) * 0.5f / travel, 0.0f, 1.0f);
    GetLinks().QueueAudioEvent(audioEntity, kAudioPumpMove, q);
    if (q < 0.25f)
        GetLinks().QueueAudioEvent(audioEntity, kAudioPumpDown, 0.0f);
    else if (q > 0.75f)
        GetLinks().QueueAudioEvent(audioEntity, kAudioPumpUp, 0.0f);
}
