#include "render/Shadows.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CShadows::Init()
{}

void CShadows::Shutdown()
{}

void CShadows::UpdateStaticShadows()
{}

void CShadows::UpdatePermanentShadows()
{}

void CShadows::RenderStaticShadows()
{}

void CShadows::RenderFrameShadows()
{}
