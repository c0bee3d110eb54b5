// CCompressedMatrix: a matrix packed into 18 bytes for save blocks and replays: the position as
// three floats, then right and forward as three signed bytes each (127 is 1.0). Up is not stored.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CBoundedReader;
class CBoundedWriter;
class CMatrix;

class CCompressedMatrix
{
public:
    static constexpr int kSize = 18;

    CVector position;
    int8_t right[3] = {0, 0, 0};
    int8_t forward[3] = {0, 0, 0};

    void Compress(const CMatrix& matrix);
    // Writes right, forward, up (= right x forward) and position into `matrix`, then
    // reorthogonalises it. Nothing is written through to an attached kit matrix.
    void Decompress(CMatrix& matrix) const;

    // The 18-byte record, as save blocks hold it, at the writer's or reader's position. A short
    // reader leaves it zero (and the reader failed).
    void Write(CBoundedWriter& out) const;
    void Read(CBoundedReader& in);
};
