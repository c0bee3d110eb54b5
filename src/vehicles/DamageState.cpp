/*
 * Keeps the condition of a car's parts and turns a collision impulse into damage.
 * ApplyDamageToComponent drives it: GetComponentGroup maps the component to a group and an index,
 * the impulse is scaled by group, and the Progress methods move the chosen part on by one step.
 * Bonnet, boot and side doors share one door array, and a light shares its index with a panel, so
 * the index mapping and the switch on the group must stay in agreement.
 */
#include "vehicles/DamageState.h"

#include <algorithm>

#include "core/Random.h"

namespace {

// The order must follow the DAMAGE_GROUP_ values, as the group is the subscript. A larger factor
// means a weaker part: a panel is damaged by an impulse above 60 (150 / 2.5), a wheel only above
// 120 (150 / 1.25).
constexpr float kGroupMultiplier[] = {2.5f, 1.25f, 3.2f, 1.4f, 2.5f, 2.8f, 0.5f};  // by group
constexpr float kDamageThreshold = 150.0f;  // a scaled impulse must be above it to damage
constexpr float kEngineThreshold = 220.0f;  // and above this to damage the engine as well
constexpr uint32_t kEngineStepCeiling = 224;
constexpr uint8_t kWheelGone = 2;
constexpr uint8_t kDoorGone = 3;
constexpr uint32_t kPanelWorst = 3;

}  // namespace

// Assigns a default-built object, so the member initialisers in the header decide the result and a
// new field needs no line here.
void CDamageState::Reset()
{
    *this = CDamageState();
}

// ---- the parts ------------------------------------------------------------------------------------

void CDamageState::SetEngineStatus(uint32_t status)
{
    // Limited before the narrowing: 300 cast first would wrap to 44.
    m_nEngineStatus = static_cast<uint8_t>(std::min<uint32_t>(status, kMaxEngineStatus));
}

uint8_t CDamageState::GetWheelStatus(int32_t wheel) const
{
    return wheel >= 0 && wheel < kNumWheels ? m_aWheelStatus[wheel] : 0;
}

void CDamageState::SetWheelStatus(int32_t wheel, uint8_t status)
{
    if (wheel >= 0 && wheel < kNumWheels)
        m_aWheelStatus[wheel] = status;
}

uint8_t CDamageState::GetDoorStatus(int32_t door) const
{
    return door >= 0 && door < kNumDoors ? m_aDoorStatus[door] : 0;
}

void CDamageState::SetDoorStatus(int32_t door, uint8_t status)
{
    if (door >= 0 && door < kNumDoors)
        m_aDoorStatus[door] = status;
}

uint32_t CDamageState::GetLightStatus(int32_t light) const
{
    return light >= 0 && light < kNumLights ? (m_nLightStatus >> (2 * light)) & 3 : 0;
}

void CDamageState::SetLightStatus(int32_t light, uint32_t status)
{
    if (light < 0 || light >= kNumLights)
        return;
    const int32_t shift = 2 * light;
    // Clears the field, then fills it: light 3 with status 1 has shift 6, so bits 6 and 7 are
    // cleared and bit 6 is set.
    m_nLightStatus = (m_nLightStatus & ~(3u << shift)) | ((status & 3) << shift);
}

uint32_t CDamageState::GetPanelStatus(int32_t panel) const
{
    return panel >= 0 && panel < kNumPanels ? (m_nPanelStatus >> (4 * panel)) & 15 : 0;
}

void CDamageState::SetPanelStatus(int32_t panel, uint32_t status)
{
    if (panel < 0 || panel >= kNumPanels)
        return;
    const int32_t shift = 4 * panel;
    m_nPanelStatus = (m_nPanelStatus & ~(15u << shift)) | ((status & 15) << shift);
}

// ---- damage steps -----------------------------------------------------------------------------------

bool CDamageState::ProgressEngineDamage()
{
    const uint32_t old = m_nEngineStatus;
    // Adds 32 to 63. From 200 the sum is at least 232 and is cut to 224, and at 224 it stays
    // there. From 225 it is at least 257, which SetEngineStatus stores as 250.
    uint32_t status = old + 32 + (static_cast<uint32_t>(GetRandomNumber()) & 31);
    // A step takes the engine up to the edge of burning, never over it; only an engine already
    // over the edge goes on climbing.
    if (old <= kEngineStepCeiling && status > kEngineStepCeiling)
        status = kEngineStepCeiling;
    SetEngineStatus(status);
    return true;
}

bool CDamageState::ProgressWheelDamage(int32_t wheel)
{
    if (wheel < 0 || wheel >= kNumWheels || m_aWheelStatus[wheel] == kWheelGone)
        return false;
    m_aWheelStatus[wheel]++;
    return true;
}

bool CDamageState::ProgressDoorDamage(int32_t door)
{
    if (door < 0 || door >= kNumDoors || m_aDoorStatus[door] == kDoorGone)
        return false;
    m_aDoorStatus[door]++;
    return true;
}

bool CDamageState::ProgressPanelDamage(int32_t panel)
{
    if (panel < 0 || panel >= kNumPanels)
        return false;
    const uint32_t status = GetPanelStatus(panel);
    if (status == kPanelWorst)
        return false;
    SetPanelStatus(panel, status + 1);
    return true;
}

bool CDamageState::GetComponentGroup(int32_t component, int32_t& group, int32_t& index)
{
    // Set before the range test so that a refused component still leaves a defined index.
    index = kNoIndex;
    if (component < 0 || component > kLastComponent)
        return false;
    if (component == 0) {
        group = DAMAGE_GROUP_BODY;
        index = 0;
    } else if (component <= 4) {
        group = DAMAGE_GROUP_WHEELS;
        index = component - 1;
    } else if (component == 5) {
        group = DAMAGE_GROUP_BONNET;
        index = 0;
    } else if (component == 6) {
        group = DAMAGE_GROUP_BOOT;
        index = 1;
    } else if (component <= 10) {
        group = DAMAGE_GROUP_DOORS;
        // Components 7 to 10 become doors 2 to 5, after bonnet 0 and boot 1.
        index = component - 5;
    } else if (component <= 15) {
        group = DAMAGE_GROUP_LIGHTS;
        index = component - 11;
    } else {
        group = DAMAGE_GROUP_PANELS;
        // The same offset as for the lights: components 11 to 15 use panels 0 to 4 and 16 to 18
        // use panels 5 to 7.
        index = component - 11;
    }
    return true;
}

bool CDamageState::ApplyDamageToComponent(int32_t component, float impulse, float)
{
    int32_t group = 0, index = 0;
    if (!GetComponentGroup(component, group, index))
        return false;
    const float scaled = impulse * kGroupMultiplier[group];
    // Exactly 150 does no damage, and the negated test also turns away a NaN impulse.
    if (!(scaled > kDamageThreshold))
        return false;

    switch (group) {
    case DAMAGE_GROUP_WHEELS:
        ProgressWheelDamage(index);
        break;
    case DAMAGE_GROUP_DOORS:
    case DAMAGE_GROUP_BOOT:
        ProgressDoorDamage(index);
        break;
    case DAMAGE_GROUP_BONNET:
        // An impulse of 110 scales to 154 and moves only the bonnet; 160 scales to 224 and reaches
        // the engine too.
        if (scaled > kEngineThreshold)
            ProgressEngineDamage();
        ProgressDoorDamage(index);
        break;
    case DAMAGE_GROUP_LIGHTS:
        // Lights have no steps: any damaging hit writes 1, then the panel of the same index moves
        // on.
        SetLightStatus(index, 1);
        [[fallthrough]];
    case DAMAGE_GROUP_PANELS:
        // These three components are all in the lights group, so the factor is 2.8 and the engine
        // suffers from an impulse of about 78.6 upwards.
        if (scaled > kEngineThreshold && (component == 11 || component == 12 || component == 15))
            ProgressEngineDamage();
        ProgressPanelDamage(index);
        break;
    default:  // the body: nothing beyond the threshold
        break;
    }
    return true;
}

void CDamageState::SetBlownUpDamage()
{
    m_aWheelStatus[0] = kWheelGone;
    for (uint8_t& door : m_aDoorStatus)
        door = kDoorGone;
    m_nLightStatus = 0;
    m_nPanelStatus = 0;
    // Set directly, since ProgressEngineDamage would stop at 224.
    SetEngineStatus(kMaxEngineStatus);
}
