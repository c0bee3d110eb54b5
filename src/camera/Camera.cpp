#include "camera/Camera.h"

CCamera TheCamera;
