// Builds collision files: one record per model, each a 4-byte tag, the body size and the body
// (24-byte name, bounds, then the counted arrays of spheres, lines, boxes, vertices and faces),
// written field by field in little-endian order. Counts can be overridden to make records that
// lie about their arrays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Vector.h"

namespace test {

class ColFileWriter
{
public:
    struct Sphere
    {
        float radius = 0.0f;
        CVector centre;
        uint8_t surface = 0;
        uint8_t piece = 0;
    };
    struct Line
    {
        CVector p0;
        CVector p1;
    };
    struct Box
    {
        CVector min;
        CVector max;
        uint8_t surface = 0;
        uint8_t piece = 0;
    };
    struct Face
    {
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        uint8_t surface = 0;
        uint8_t piece = 0;
    };
    struct Model
    {
        std::string name;  // written as its first 24 bytes, NUL-padded (no terminator when 24 or longer)
        float radius = 0.0f;
        CVector centre;
        CVector boxMin;
        CVector boxMax;
        std::vector<Sphere> spheres;
        std::vector<Line> lines;
        std::vector<Box> boxes;
        std::vector<CVector> vertices;
        std::vector<Face> faces;
        // Written in place of the real count when set; the arrays are written as they are.
        std::optional<int32_t> sphereCount, lineCount, boxCount, vertexCount, faceCount;
    };

    // The body of a model's record: everything after the size field.
    static std::string Body(const Model& model);
    // Appends a record whose size is its body's.
    void Add(const Model& model);
    // Appends a record with any size field and body bytes.
    void AddRaw(uint32_t size, std::string_view body);

    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

}  // namespace test
