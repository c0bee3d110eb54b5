// CHandlingTable: the handling data of the vehicles ("HANDLING.CFG").
#pragma once

class CHandlingTable
{
public:
    // Reads the handling table; core set-up.
    static void Init();
};
