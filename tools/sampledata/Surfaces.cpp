// The surface adhesion table: how well each pair of the five surface groups grips. Smooth hard
// ground grips best against itself, loose and soft ground least; the spongy group never meets the
// first one in this city, so that pair is left out with "-".
#include "sampledata/SampleData.h"
#include "support/SurfaceTableWriter.h"

namespace sample {

namespace {

void WriteSurfaces(SampleFolder& folder)
{
    test::SurfaceTableFile file;
    file.names = {"Polished", "Paved", "Asphalt", "Gravel", "Spongy"};
    file.values = {{
        {0.90f},
        {0.70f, 0.60f},
        {0.80f, 0.65f, 1.00f},
        {0.50f, 0.45f, 0.70f, 0.40f},
        {0.00f, 0.35f, 0.50f, 0.30f, 0.20f},
    }};
    file.dashes[4][0] = true;
    file.separator = "\t";
    folder.Write("DATA/SURFACE.DAT", test::WriteSurfaceTable(file));
}

const SampleFamily gSurfaces("surfaces", 100, WriteSurfaces);

}  // namespace

}  // namespace sample
