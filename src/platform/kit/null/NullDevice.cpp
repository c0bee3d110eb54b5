/*
 * Stands in for a graphics device by drawing nothing and writing down each request in one log,
 * which tests read back. Draw and DrawMesh work out the final vertex positions themselves, so a
 * test can compare places rather than raw input. The log, the lost flag and the record switch are
 * globals shared by every NullDevice: Open resets all three, so a flag set before Open is gone
 * afterwards. No lock guards them, so calls must come from one thread at a time.
 */
#include "platform/kit/null/NullDevice.h"

#include "platform/kit/KitDevice.h"

namespace kit {

namespace {

NullDeviceLog gLog;
bool gLost = false;
bool gKeepRecords = true;
// Starts at 1 because a deviceName of 0 marks a texture the device does not hold. Open leaves it
// alone, so textures that outlive a device never share a name with newer ones.
uint32_t gNextName = 1;

// Column-major product with the point's w taken as 1: elements 12 to 14 are the translation, and
// the bottom row (3, 7, 11, 15) is ignored, so there is no perspective divide.
V3d Place(const Matrix4& m, const V3d& p)
{
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

class NullDevice final : public Device
{
public:
    bool Open(os::Window*) override
    {
        gLog = NullDeviceLog{};
        gLost = false;
        gKeepRecords = true;
        ++gLog.opens;
        return true;
    }
    void Close() override {}
    bool Start() override
    {
        ++gLog.starts;
        return true;
    }
    void Stop() override {}

    bool BeginUpdate(const CameraSetup& setup) override
    {
        // Refused before anything is logged, so the size and update count still describe the last
        // update that was accepted.
        if (gLost)
            return false;
        gLog.width = setup.width;
        gLog.height = setup.height;
        ++gLog.updates;
        return true;
    }
    void EndUpdate() override {}

    void Clear(const Rgba& colour, uint32_t clearFlags) override
    {
        ++gLog.clears;
        gLog.lastClearColour = colour;
        gLog.lastClearFlags = clearFlags;
    }

    // Copied, because Draw takes world-space vertices from here and not from its call; they must
    // be set before such a draw and stay in use until replaced.
    void Im3DVertices(const Im3DVertex* vertices, int count) override { mIm3D.assign(vertices, vertices + count); }

    void Draw(const DrawCall& call) override
    {
        ++gLog.drawCalls;
        // Leaving here also skips the texture upload below, so a texture changed meanwhile is
        // counted at its first textured draw once records are on again.
        if (!gKeepRecords)
            return;
        NullDrawRecord record;
        record.primitive = call.primitive;
        record.screenSpace = call.kind == VertexKind::Screen;
        record.vertexCount = call.vertexCount;
        record.indexCount = call.indices ? call.indexCount : 0;
        record.primitiveCount = PrimitiveCount(call.primitive, call.indices ? call.indexCount : call.vertexCount);
        record.states = *call.states;
        // An indexed draw is unrolled: 4 vertices with indices 0 1 2 0 2 3 give 6 positions, while
        // vertexCount stays 4. Without indices the vertices are taken in order.
        const int count = call.indices ? call.indexCount : call.vertexCount;
        for (int i = 0; i < count; ++i) {
            const int index = call.indices ? call.indices[i] : i;
            if (record.screenSpace) {
                const Im2DVertex& v = static_cast<const Im2DVertex*>(call.vertices)[index];
                record.positions.push_back({v.x, v.y, v.z});
                record.colours.push_back(v.colour);
                record.screenVertices.push_back(v);
            } else {
                const Im3DVertex& v = mIm3D[index];
                record.positions.push_back(Place(call.world, v.position));
                record.colours.push_back(v.colour);
            }
        }
        if (call.textured && call.states->texture) {
            record.textured = true;
            // The device takes on the texture's pixels when they changed since it last did.
            auto* texture = const_cast<DeviceTexture*>(call.states->texture);
            // Comparing versions counts one upload per change, however often the texture is drawn.
            // With levels of 64 and 16 bytes, the first draw after a change adds 1 upload and 80
            // bytes, the next adds nothing.
            if (texture->uploadedVersion != texture->version) {
                if (!texture->deviceName)
                    texture->deviceName = gNextName++;
                texture->uploadedVersion = texture->version;
                ++gLog.textureUploads;
                for (const auto& level : texture->levels)
                    gLog.textureUploadBytes += level.size();
            }
        }
        gLog.draws.push_back(std::move(record));
    }

    void DrawMesh(const MeshCall& call) override
    {
        // Meshes are not part of drawCalls, so with records off they leave no trace in the log.
        if (!gKeepRecords)
            return;
        NullMeshRecord record;
        record.vertexCount = call.vertexCount;
        record.indexCount = call.indexCount;
        record.strip = call.strip;
        // Adding a half rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes
        // 255.5, cut to 255. Components must lie within 0 to 1 to fit a byte.
        record.materialColour = {
            uint8_t(call.materialColour[0] * 255.0f + 0.5f), uint8_t(call.materialColour[1] * 255.0f + 0.5f),
            uint8_t(call.materialColour[2] * 255.0f + 0.5f), uint8_t(call.materialColour[3] * 255.0f + 0.5f)};
        record.lit = call.lit;
        record.directionalLights = call.lights.directionalCount;
        for (int i = 0; i < 3; ++i)
            record.ambient[i] = call.lights.ambient[i];
        record.surfaceAmbient = call.surfaceAmbient;
        record.surfaceDiffuse = call.surfaceDiffuse;
        record.texture = call.texCoords ? call.texture : nullptr;
        record.environment = call.environment;
        record.environmentCoefficient = call.environmentCoefficient;
        // Skinning needs indices, weights and bones together; if one is missing, the vertices are
        // placed by the world matrix instead.
        record.skinned = call.boneIndices && call.boneWeights && call.bones && call.boneCount > 0;
        record.boneCount = call.boneCount;
        record.states = *call.states;
        for (int v = 0; v < call.vertexCount; ++v) {
            if (!record.skinned) {
                record.positions.push_back(Place(call.world, call.positions[v]));
                continue;
            }
            // Each vertex has four bone slots, and its place is the weighted sum of where each
            // bone puts it: x of 4 at weight 0.75 and 8 at 0.25 gives 3 + 2 = 5. The weights are
            // not rescaled, and call.world is not applied.
            V3d sum;
            for (int k = 0; k < 4; ++k) {
                const int bone = call.boneIndices[v * 4 + k];
                const float weight = call.boneWeights[v * 4 + k];
                // An unused slot may hold any index, so zero weights are passed over before the
                // bone is looked up.
                if (weight == 0.0f || bone >= call.boneCount)
                    continue;
                const V3d p = Place(call.bones[bone], call.positions[v]);
                sum = {sum.x + p.x * weight, sum.y + p.y * weight, sum.z + p.z * weight};
            }
            record.positions.push_back(sum);
        }
        gLog.meshes.push_back(std::move(record));
    }

    void Present(bool, bool) override { ++gLog.presents; }

    bool ReadFrame(std::vector<uint8_t>&, int&, int&) override { return false; }

    void CopyFrameToTexture(DeviceTexture&, int, int, int, int) override { ++gLog.frameCopies; }
    void ReleaseMeshSource(const void*) override {}

    void ReleaseTexture(DeviceTexture& texture) override
    {
        if (texture.deviceName)
            ++gLog.textureReleases;
        // Clearing both fields makes a second release count nothing and lets the next textured
        // draw upload again under a new name.
        texture.deviceName = 0;
        texture.uploadedVersion = 0;
    }

private:
    std::vector<Im3DVertex> mIm3D;
};

}  // namespace

const NullDeviceLog& GetNullDeviceLog()
{
    return gLog;
}

void ClearNullDeviceDraws()
{
    // Opens, starts, clears, presents, updates and the frame size are kept, so a test can empty
    // the drawings between frames without losing the device's history.
    gLog.drawCalls = 0;
    gLog.draws.clear();
    gLog.meshes.clear();
    gLog.textureUploads = 0;
    gLog.textureUploadBytes = 0;
    gLog.textureReleases = 0;
    gLog.frameCopies = 0;
    gLog.renderStateSets.clear();
}

void NullDeviceRecordRenderState(RenderState state, uint32_t value)
{
    if (gKeepRecords)
        gLog.renderStateSets.push_back({state, value});
}

void SetNullDeviceLost(bool lost)
{
    gLost = lost;
}

void SetNullDeviceKeepsRecords(bool keep)
{
    gKeepRecords = keep;
}

Device* CreateNullDevice()
{
    return new NullDevice();
}

}  // namespace kit
