#include "render/TimeCycle.h"

namespace {

constexpr float kDefaultFarClip = 2000.0f;
constexpr float kDefaultFogStart = 1000.0f;

}  // namespace

// The table is not read yet; the time cycle has no values.
int32_t CTimeCycle::skyTopRed = 0;
int32_t CTimeCycle::skyTopGreen = 0;
int32_t CTimeCycle::skyTopBlue = 0;
int32_t CTimeCycle::skyBottomRed = 0;
int32_t CTimeCycle::skyBottomGreen = 0;
int32_t CTimeCycle::skyBottomBlue = 0;
float CTimeCycle::farClip = kDefaultFarClip;
float CTimeCycle::fogStart = kDefaultFogStart;
int32_t CTimeCycle::fogRed = 0;
int32_t CTimeCycle::fogGreen = 0;
int32_t CTimeCycle::fogBlue = 0;

// With no table the current values are the defaults.
void CTimeCycle::Initialise()
{
    skyTopRed = skyTopGreen = skyTopBlue = 0;
    skyBottomRed = skyBottomGreen = skyBottomBlue = 0;
    farClip = kDefaultFarClip;
    fogStart = kDefaultFogStart;
    fogRed = fogGreen = fogBlue = 0;
}

void CTimeCycle::Update()
{}
