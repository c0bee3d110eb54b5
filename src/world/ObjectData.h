// CObjectData: the physical constants of the dynamic map objects ("DATA\OBJECT.DAT").
#pragma once

class CObjectData
{
public:
    // Reads the object data table and gives each named model its entry.
    static void Load(const char* path);
};
