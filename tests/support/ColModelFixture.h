// A collision model made from a description the way the game makes one from a collision file:
// the collision file writer writes the record and the loader's record reader reads it back.
#pragma once

#include <cstdint>
#include <string>

#include "loading/DataFileLoader.h"
#include "support/ColFileWriter.h"
#include "world/ColModel.h"

namespace test {

// A new collision model of the description; null when the reader refuses the record.
inline CColModel* ReadFixtureColModel(const ColFileWriter::Model& source)
{
    const std::string body = ColFileWriter::Body(source);
    auto* model = new CColModel();
    if (!CDataFileLoader::ReadCollisionModel(
            reinterpret_cast<const uint8_t*>(body.data()) + CDataFileLoader::kCollisionNameSize,
            uint32_t(body.size() - CDataFileLoader::kCollisionNameSize), *model, source.name.c_str())) {
        delete model;
        return nullptr;
    }
    return model;
}

}  // namespace test
