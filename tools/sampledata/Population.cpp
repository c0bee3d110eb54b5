// Who walks the city's streets: the zones keep the default densities, which name ped group 0,
// so group 0 is the townsfolk, men and women in equal shares; group 1, for a zone that asks for
// it, mixes an officer on foot among them. The density settings keep the usual numbers of peds
// and cars.
#include "sampledata/Population.h"

#include "sampledata/SampleData.h"
#include "support/DensitySettingsWriter.h"

namespace sample {

namespace {

test::PedGroupFile MakePedGroups()
{
    test::PedGroupFile file;
    file.lines = {
        {{"civmale", "civfemale", "civmale", "civfemale", "civmale", "civfemale", "civmale", "civfemale"},
         "group 0: the townsfolk",
         ""},
        {{"civmale", "civfemale", "cop", "civmale", "civfemale", "civmale", "civfemale", "civmale"},
         "group 1: the townsfolk with an officer on foot",
         ""},
    };
    return file;
}

void WritePopulation(SampleFolder& folder)
{
    folder.Write("DATA/PEDGRP.DAT", test::WritePedGroupFile(SamplePedGroups()));
    folder.Write("krv3.ini", test::WriteDensitySettingsFile(1.0f, 1.0f));
}

const SampleFamily gPopulation("population", 100, WritePopulation);

}  // namespace

const test::PedGroupFile& SamplePedGroups()
{
    static const test::PedGroupFile file = MakePedGroups();
    return file;
}

}  // namespace sample
