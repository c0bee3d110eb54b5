#include "render/TimeCycle.h"

// The table is not read yet; the time cycle has no values.
int32_t CTimeCycle::skyTopRed = 0;
int32_t CTimeCycle::skyTopGreen = 0;
int32_t CTimeCycle::skyTopBlue = 0;
int32_t CTimeCycle::skyBottomRed = 0;
int32_t CTimeCycle::skyBottomGreen = 0;
int32_t CTimeCycle::skyBottomBlue = 0;
float CTimeCycle::farClip = 2000.0f;
float CTimeCycle::fogStart = 1000.0f;
int32_t CTimeCycle::fogRed = 0;
int32_t CTimeCycle::fogGreen = 0;
int32_t CTimeCycle::fogBlue = 0;

void CTimeCycle::Initialise()
{}

void CTimeCycle::Update()
{}
