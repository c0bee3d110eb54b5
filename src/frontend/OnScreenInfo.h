// COnScreenInfo: the per-frame displays that feed the HUD: the place name, the countdown and
// counter, the pager and the vehicle name. The HUD fades the names in and out.
#pragma once

struct CZone;
class CVehicle;

// The place where the player is: the smallest zones of types 1 and 0 holding him.
class CZoneNameDisplay
{
public:
    static void Init();
    // Follows the player's zones, then Display.
    static void Process();
    // The type-1 zone's text, else the type-0 zone's, else null, to the HUD.
    static void Display();

    static const CZone* zoneType1;
    static const CZone* zoneType0;
};

// The player's vehicle while he sits in one.
class CVehicleNameDisplay
{
public:
    static void Init();
    // The player's vehicle or null, then Display.
    static void Process();
    // The text of the vehicle model's game name, or null, to the HUD.
    static void Display();

    static const CVehicle* vehicle;
};

class COnScreenInfo
{
public:
    // Clears the displays; game start and re-initialisation.
    static void Init();
    // The pager back as the program starts with it.
    static void Shutdown();
    // Each frame: the place name, the countdown, the pager, the vehicle name.
    static void Process();
};
