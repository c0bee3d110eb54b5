// CVideoCaps: the video card's capabilities stored with the rebuilt texture archive.
#pragma once

class CVideoCaps
{
public:
    // True when the card answers differently from what was stored.
    static bool HaveChanged();
};
