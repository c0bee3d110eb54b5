// An image archive's directory ("models\krv3.dir" beside "models\krv3.img"): read into the
// streaming records of the models and dictionaries it names as streaming starts.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "support/ModelStoresFixture.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"

namespace {

// An archive of 64 empty sectors, opened once on a reader of one channel.
void OpenArchive()
{
    static const bool opened = [] {
        fuzz::GameFolder::Get().Write("models/krv3.img", std::string(64 * 2048, '\0'));
        return CdStream::StartReader(1) && CdStream::OpenImage("MODELS\\KRV3.IMG");
    }();
    (void)opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("models/krv3.dir", data, size);
    test::StartModelStores();
    OpenArchive();
    fuzz::DeclareModels(CModelInfoStore::AddAtomicModel, 100, {"box", "wall", "tree", "house", "lamppost"});
    CModelStreamer::Init();
    CModelStreamer::Shutdown();
    test::StopModelStores();
    return 0;
}
