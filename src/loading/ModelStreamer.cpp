#include "loading/ModelStreamer.h"

uint32_t CModelStreamer::memoryInUse = 0;
uint8_t CModelStreamer::missionModelsPending = 0;

// No image archive is read yet, so there are no records, nothing is loaded and nothing is kept.
void CModelStreamer::Init()
{}

void CModelStreamer::Shutdown()
{}

bool CModelStreamer::RebuildTextureArchive()
{
    return false;
}

void CModelStreamer::RequestStartupVehicleModels()
{}

void CModelStreamer::RequestStartupPedModels()
{}

void CModelStreamer::RequestLevelBigBuildings(int32_t)
{}

void CModelStreamer::PreloadAroundPoint(const CVector&)
{}

void CModelStreamer::CancelAllRequests()
{}

void CModelStreamer::DeleteAllSectorRenderObjects()
{}

void CModelStreamer::RemoveGameKeptModels()
{}

// No image archive is open yet, so there is never anything to request or load.
void CModelStreamer::QueueModelLoad(int32_t, int32_t)
{}

void CModelStreamer::FlushModelRequests()
{}

void CModelStreamer::UnloadModel(int32_t)
{}

void CModelStreamer::ReplaceModelByName(int32_t, const char*, int32_t)
{}

void CModelStreamer::Update()
{}
