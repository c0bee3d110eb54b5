// The save slots.
#pragma once

// The slot files are named "<folder>\KRV3sf<slot>.b".
void SetSaveFolderPrefix(const char* folder);
const char* GetSaveFolderPrefix();
