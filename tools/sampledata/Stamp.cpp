// The data version stamp, which the game checks before anything else.
#include "sampledata/SampleData.h"
#include "support/VersionStamp.h"

namespace {

void WriteStamp(sample::SampleFolder& folder)
{
    folder.Write("models/coll/peds.col", test::VersionStampFile("KRV3 DATA 1.0"));
}

const sample::SampleFamily gStamp("stamp", 0, WriteStamp);

}  // namespace
