#include "render/Particle.h"

// No particles exist yet: nothing is set up, kept or released.
void CParticle::Initialise()
{}

void CParticle::ResetPool()
{}

void CParticle::Shutdown()
{}

void CParticle::Update()
{}

void CParticle::Render()
{}
