#include "gameplay/DeliveryRun.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CDeliveryRun::Init()
{}

void CDeliveryRun::Shutdown()
{}

void CDeliveryRun::Update()
{}

void CDeliveryRun::Render()
{}
