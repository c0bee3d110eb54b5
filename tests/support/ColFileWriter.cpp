#include "support/ColFileWriter.h"

#include <cstring>

namespace test {

namespace {

void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutI32(std::string& out, int32_t value)
{
    PutU32(out, static_cast<uint32_t>(value));
}

void PutF32(std::string& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

void PutVector(std::string& out, const CVector& v)
{
    PutF32(out, v.x);
    PutF32(out, v.y);
    PutF32(out, v.z);
}

void PutBytes(std::string& out, uint8_t surface, uint8_t piece)
{
    out.push_back(static_cast<char>(surface));
    out.push_back(static_cast<char>(piece));
    out.append(2, '\0');
}

template <typename T> int32_t CountOf(const std::vector<T>& array, const std::optional<int32_t>& override)
{
    return override ? *override : static_cast<int32_t>(array.size());
}

}  // namespace

std::string ColFileWriter::Body(const Model& model)
{
    std::string out;
    std::string name = model.name.substr(0, 24);
    name.resize(24, '\0');
    out += name;
    PutF32(out, model.radius);
    PutVector(out, model.centre);
    PutVector(out, model.boxMin);
    PutVector(out, model.boxMax);

    PutI32(out, CountOf(model.spheres, model.sphereCount));
    for (const Sphere& s : model.spheres) {
        PutF32(out, s.radius);
        PutVector(out, s.centre);
        PutBytes(out, s.surface, s.piece);
    }
    PutI32(out, CountOf(model.lines, model.lineCount));
    for (const Line& l : model.lines) {
        PutVector(out, l.p0);
        PutVector(out, l.p1);
    }
    PutI32(out, CountOf(model.boxes, model.boxCount));
    for (const Box& b : model.boxes) {
        PutVector(out, b.min);
        PutVector(out, b.max);
        PutBytes(out, b.surface, b.piece);
    }
    PutI32(out, CountOf(model.vertices, model.vertexCount));
    for (const CVector& v : model.vertices)
        PutVector(out, v);
    PutI32(out, CountOf(model.faces, model.faceCount));
    for (const Face& f : model.faces) {
        PutI32(out, f.a);
        PutI32(out, f.b);
        PutI32(out, f.c);
        PutBytes(out, f.surface, f.piece);
    }
    return out;
}

void ColFileWriter::Add(const Model& model)
{
    const std::string body = Body(model);
    AddRaw(static_cast<uint32_t>(body.size()), body);
}

void ColFileWriter::AddRaw(uint32_t size, std::string_view body)
{
    mBytes += "COLL";
    PutU32(mBytes, size);
    mBytes += body;
}

}  // namespace test
