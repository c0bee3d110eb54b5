#include "vehicles/CarGenerator.h"

#include <algorithm>
#include <iterator>

#include "core/Debug.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/ColModel.h"

CCarGenerator CCarGenerator::generators[kMaxGenerators];
int32_t CCarGenerator::numGenerators = 0;
int32_t CCarGenerator::numActive = 0;
int32_t CCarGenerator::forcedCountdown = 0;

void CCarGenerator::InitAll()
{
    std::fill(std::begin(generators), std::end(generators), CCarGenerator{});
    numGenerators = 0;
    numActive = 0;
    forcedCountdown = 0;
}

void CCarGenerator::ShutdownAll()
{
    InitAll();
}

void CCarGenerator::ProcessAll()
{}

bool CCarGenerator::SaveAll(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CCarGenerator::LoadAll(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The car generators' saved block of %u bytes is not read: no car generators are kept\n", length);
    return length == 0;
}

int32_t CCarGenerator::CreateCarGenerator(float x, float y, float z, float heading, int32_t model, int32_t colour1,
                                          int32_t colour2, int32_t spare, int32_t alarmChance, int32_t lockChance,
                                          int32_t minDelay, int32_t maxDelay)
{
    if (numGenerators >= kMaxGenerators) {
        TraceMessage("CreateCarGenerator: all %d car generators are in use\n", kMaxGenerators);
        return -1;
    }
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!info || info->kind != MODEL_KIND_VEHICLE) {
        TraceMessage("CreateCarGenerator: model %d is no vehicle\n", model);
        return -1;
    }
    generators[numGenerators].Setup(x, y, z, heading, model, colour1, colour2, spare, alarmChance, lockChance,
                                    minDelay, maxDelay);
    return numGenerators++;
}

void CCarGenerator::SwitchCarGenerator(int32_t index, int32_t count)
{
    if (index < 0 || index >= numGenerators) {
        TraceMessage("SwitchCarGenerator: no car generator %d\n", index);
        return;
    }
    CCarGenerator& generator = generators[index];
    if (count == 0) {
        generator.SwitchOff();
        return;
    }
    generator.SwitchOn();
    if (count <= kLimitedCounts)
        generator.remaining = static_cast<int16_t>(count);
}

void CCarGenerator::Setup(float x, float y, float z, float heading_, int32_t model_, int32_t colour1_,
                          int32_t colour2_, int32_t spare, int32_t alarm, int32_t lock, int32_t minDelay_,
                          int32_t maxDelay_)
{
    model = model_;
    position = CVector(x, y, z);
    heading = heading_;
    colour1 = static_cast<int16_t>(colour1_);
    colour2 = static_cast<int16_t>(colour2_);
    spareByte = static_cast<uint8_t>(spare);
    alarmChance = static_cast<uint8_t>(alarm);
    lockChance = static_cast<uint8_t>(lock);
    minDelay = static_cast<int16_t>(minDelay_);
    maxDelay = static_cast<int16_t>(maxDelay_);
    nextTime = CTimer::timeInMilliseconds + 1;
    vehicleHandle = -1;
    remaining = 0;
    playerTookIt = 0;
    boxMin = boxMax = CVector();
    radius = 0.0f;
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (info && info->colModel) {
        boxMin = info->colModel->boundingBox.min;
        boxMax = info->colModel->boundingBox.max;
        radius = std::max(boxMin.Magnitude(), boxMax.Magnitude());
    }
}

void CCarGenerator::SwitchOn()
{
    numActive++;
    remaining = kUnlimited;
    nextTime = CTimer::timeInMilliseconds + 4;
}

void CCarGenerator::SwitchOff()
{
    remaining = 0;
    numActive--;
}
