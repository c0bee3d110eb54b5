// What the streamer's source files share: its lists, its buffer, its loaders and small look-ups
// of the ids. Only the streamer's own sources include this.
#pragma once

#include <cstdint>

#include "loading/ModelStreamer.h"

class CModelInfo;

namespace streaming {

// Sentinels of the requested list and the loaded list (most recently used after the head).
extern CStreamingRecord gRequestedHead;
extern CStreamingRecord gRequestedTail;
extern CStreamingRecord gLoadedHead;
extern CStreamingRecord gLoadedTail;
extern uint8_t* gBuffer;  // bufferSectors * 2048 bytes, 2048-aligned; null when there is none
extern CModelStreamerLinks gLoaders;

bool IsValidId(int32_t id);
bool IsModelId(int32_t id);
bool IsDictionaryId(int32_t id);
int32_t IdOf(const CStreamingRecord* record);
// The model information of a model id; null for other ids and undeclared models.
CModelInfo* ModelOf(int32_t id);
// The model kind, 0 for other ids and undeclared models.
int32_t KindOf(int32_t id);
// Atomic or timed: the kinds that fade in.
bool IsAtomicKind(int32_t id);
void SetAlpha(int32_t id, uint8_t alpha);
// The streaming id of a model's dictionary; -1 when it has none.
int32_t DictionaryIdOf(int32_t modelId);
// A model's name or a dictionary slot's name; "" when there is none.
const char* NameOf(int32_t id);

void InsertAfter(CStreamingRecord& head, CStreamingRecord& record);
void Unlink(CStreamingRecord& record);
// Off the requested list, with the counters and the priority flag.
void TakeOffRequestedList(CStreamingRecord& record);

// Init's part of the memory budget: the budget and the car-model limit from the available
// physical memory the system reported at program start (taken at most 0xFFFFFFFF): half of what
// lies above 10 MiB, at least 50 MiB; 12 vehicle models, and one more for every 3 MiB above 50,
// at most 50. Traced.
void ComputeMemoryBudget();
// Init's part of the level models: the empty car-model ring, and the island models with the first
// building of each.
void ResetCarModelRing();
void FindIslandLods();
// Init's part of the area around the camera: the kept sector (0, 0), no ped group or gang models
// requested, the traffic countdown and the car class cursor at 0.
void ResetAreaBookkeeping();

}  // namespace streaming
