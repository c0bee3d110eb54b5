// The clip files: a chain of chunks, each a 4-character tag and a size (rounded up to a multiple
// of 4), that hold one pack ("ANPK") or a count of packs ("ANLF") of clips with their bone tracks
// and keys. Each pack read becomes a bank of CClipStore.
#pragma once

#include <cstdint>

namespace os {
struct File;
}

// Reads the clip file at `path` (binary), its clips marked packed until first used.
void LoadClipFile(const char* path);
// Reads one clip file from the file's present position. With `packed` the clips are left to be
// prepared when first used; without, each clip's length is worked out at once (the cutscenes'
// clips). Packs that would pass the store's two banks or 250 clips are refused; a file that ends
// early or holds a count or size that cannot be keeps the clips read before the fault and frees
// the one it was reading. Each fault is traced.
// At most `limit` bytes are read (the end of an archive entry).
void ReadClipFile(os::File* file, bool packed, uint32_t limit = UINT32_MAX);
