#include "render/WorldRenderer.h"

// Nothing is drawn of the world yet, so there are no lists to build or free.
void CWorldRenderer::Init()
{}

void CWorldRenderer::Shutdown()
{}

void CWorldRenderer::BuildRenderLists()
{}

void CWorldRenderer::PrepareListed()
{}

void CWorldRenderer::DrawRoads()
{}

void CWorldRenderer::DrawVisibleEntities()
{}

void CWorldRenderer::DrawSortedBoats()
{}

void CWorldRenderer::DrawPluginAlphaList()
{}

void CWorldRenderer::DrawSpecialEntity()
{}
