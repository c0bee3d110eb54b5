// Models for the effects' tests and benchmarks, declared in the model information store with
// collision models read from a collision file written by the tests/support writer:
//   the floor block   a flat floor of two triangles 20 x 20 around its origin, a triangle sloping up
//                     along x from 20 to 30 (z = (x - 20) / 2) and an upright wall at x = -10;
//   the grid block    a flat floor of 10 x 10 cells of two triangles each, 40 x 40 around its origin;
//   the car           a vehicle model with a box 2 wide (x -1 to 1) and 4.5 long (y -2 to 2.5);
//   the window        a pane 3 wide (x -1.5 to 1.5) and 2 high (z 0 to 2) upright in the x-z plane:
//                     4 vertices and 2 triangles on them, as the glass reads a window;
//   the bare window   a window model whose collision model is a box only (no pane).
#pragma once

#include <cstdint>

namespace test {

class TempFolder;

constexpr int32_t kEffectsFloorModel = 800;
constexpr int32_t kEffectsGridModel = 801;
constexpr int32_t kEffectsCarModel = 802;
constexpr int32_t kEffectsWindowModel = 803;
constexpr int32_t kEffectsBareWindowModel = 804;

// Declares the models and reads their collision models from "models/coll/effects.col",
// written below the folder (the file access root); false when any has none afterwards.
bool DeclareEffectsModels(const TempFolder& folder);

}  // namespace test
