#include "frontend/FrontendMenu.h"

bool CFrontendMenu::visible = false;
uint8_t CFrontendMenu::invertMouse = 0;
uint8_t CFrontendMenu::vibrationOn = 0;
int32_t CFrontendMenu::controlMethod = 0;
