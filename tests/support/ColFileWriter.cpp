/*
 * Builds collision files in memory, one record after another. Add has Body lay out the model and
 * hands the result to AddRaw with its true size; calling AddRaw directly allows any size and
 * bytes. Body is static, so a record's contents can also be had without a file.
 */
#include "support/ColFileWriter.h"

#include "core/BoundedBytes.h"

namespace test {

namespace {

// The surface and piece bytes that end a sphere, box or face, and two bytes of padding.
void PutSurfaceAndPiece(CBoundedWriter& out, uint8_t surface, uint8_t piece)
{
    out.U8(surface);
    out.U8(piece);
    out.Zeros(2);
}

// An override replaces just the number written: two spheres with a count of 5 are still two
// spheres in the bytes.
template <typename T> int32_t CountOf(const std::vector<T>& array, const std::optional<int32_t>& override)
{
    return override ? *override : static_cast<int32_t>(array.size());
}

}  // namespace

std::string ColFileWriter::Body(const Model& model)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    // The cut to 24 also keeps the padding below from wrapping round, as sizes are unsigned. "car"
    // gets 21 zeros.
    const std::string_view name = std::string_view(model.name).substr(0, 24);
    out.Bytes(name.data(), name.size());
    out.Zeros(24 - name.size());
    out.F32(model.radius);
    out.Vector(model.centre);
    out.Vector(model.boxMin);
    out.Vector(model.boxMax);

    // A reader finds an array by stepping over those before it, so their order and element sizes
    // matter. A model with no elements still has five counts: 64 + 20 = 84 bytes.
    out.I32(CountOf(model.spheres, model.sphereCount));
    for (const Sphere& s : model.spheres) {
        out.F32(s.radius);
        out.Vector(s.centre);
        PutSurfaceAndPiece(out, s.surface, s.piece);
    }
    out.I32(CountOf(model.lines, model.lineCount));
    for (const Line& l : model.lines) {
        out.Vector(l.p0);
        out.Vector(l.p1);
    }
    out.I32(CountOf(model.boxes, model.boxCount));
    for (const Box& b : model.boxes) {
        out.Vector(b.min);
        out.Vector(b.max);
        PutSurfaceAndPiece(out, b.surface, b.piece);
    }
    out.I32(CountOf(model.vertices, model.vertexCount));
    for (const CVector& v : model.vertices)
        out.Vector(v);
    out.I32(CountOf(model.faces, model.faceCount));
    for (const Face& f : model.faces) {
        out.I32(f.a);
        out.I32(f.b);
        out.I32(f.c);
        PutSurfaceAndPiece(out, f.surface, f.piece);
    }
    return bytes;
}

void ColFileWriter::Add(const Model& model)
{
    const std::string body = Body(model);
    AddRaw(static_cast<uint32_t>(body.size()), body);
}

void ColFileWriter::AddRaw(uint32_t size, std::string_view body)
{
    // The size is not compared with the body, so a mismatch is written as given.
    CBoundedWriter out(mBytes);
    out.Bytes("COLL", 4);
    out.U32(size);
    out.Bytes(body.data(), body.size());
}

}  // namespace test
