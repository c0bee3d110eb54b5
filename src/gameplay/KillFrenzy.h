// CKillFrenzy: the kill frenzies.
#pragma once

class CKillFrenzy
{
public:
    // No frenzy running; level load and re-initialise.
    static void Init();
};
