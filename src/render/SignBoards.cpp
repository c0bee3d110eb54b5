#include "render/SignBoards.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CSignBoards::Init()
{}

void CSignBoards::Shutdown()
{}

void CSignBoards::Update()
{}

void CSignBoards::Render()
{}
