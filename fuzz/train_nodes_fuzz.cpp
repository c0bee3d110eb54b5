// A train ride camera node file ("data\Train.dat"): read by the camera, then ridden through by a
// moving and a standing train at a few points, among them the first node's source and its box's
// corners, so that whatever the numbers hold goes through the node search and the requests.
#include "FuzzFolder.h"
#include "camera/Camera.h"
#include "vehicles/Train.h"

namespace {

void RideAt(CTrain& train, const CVector& at, float speed)
{
    train.matrix.SetTranslate(at.x, at.y, at.z);
    train.moveSpeed = CVector(0.0f, speed, 0.0f);
    TheCamera.targetEntity = &train;
    TheCamera.ProcessTrainCamera();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("data/Train.dat", data, size);
    TheCamera.Init();
    CTrain train(0, 2);
    train.m_nDoorState = CTrain::kDoorsOpen;
    RideAt(train, CVector(), 0.5f);
    const CTrainCameraNode& first = TheCamera.trainNodes[0];
    for (const CVector& at : {first.source, first.boxCorner1, first.boxCorner2})
        RideAt(train, at, 0.5f);
    RideAt(train, first.boxCorner1, 0.0f);
    TheCamera.targetEntity = nullptr;
    TheCamera.Init();
    return 0;
}
