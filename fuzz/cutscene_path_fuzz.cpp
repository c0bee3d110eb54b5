// A cutscene's camera path text (the "%s.DAT" entry of "ANIM\CUTS.IMG"): read by the camera as
// the cutscene director hands it the entry, once as an entry as long as the input and once cut
// short, then flown by the path view for a few frames of varied steps, to the end and past it,
// and back inside the path by a time scale set after the end, so that whatever the numbers and
// key counts hold goes through the evaluation too.
#include "FuzzFolder.h"
#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Timer.h"

namespace {

void Fly()
{
    CCameraView& view = TheCamera.GetActiveView();
    view.mode = CutscenePath;
    const float steps[] = {0.0f, 1.0f, 2.5f, 0.01f, 40.0f, 3000.0f, 1.0f};
    for (float step : steps) {
        CTimer::timeStepNonClipped = step;
        view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
    }
    TheCamera.SetCutsceneTimeScale(37.5f);
    view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
    TheCamera.SetCutsceneTimeScale(-20.0f);
    view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
}

void LoadAndFly(uint32_t size)
{
    os::File* file = CFileAccess::OpenFile("ANIM\\PATH.DAT", "rb");
    if (!file)
        return;
    TheCamera.LoadCutscenePaths(file, size);
    CFileAccess::CloseFile(file);
    Fly();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("ANIM/PATH.DAT", data, size);
    TheCamera.Init();
    TheCamera.cutsceneOrigin = CVector(10.0f, -20.0f, 5.0f);
    LoadAndFly(static_cast<uint32_t>(size));
    LoadAndFly(static_cast<uint32_t>(size / 2));
    TheCamera.Init();
    return 0;
}
