// The vehicle pool walked by tests and fuzz targets: every vehicle in it stepped as the world
// steps it, or taken out of the world and deleted.
#pragma once

namespace test {

// Every vehicle's logic step, then its drawing preparation, in slot order.
void StepEveryVehicle();
// Every vehicle out of the world and deleted (watched pointers to them are cleared).
void DeleteEveryVehicle();

}  // namespace test
