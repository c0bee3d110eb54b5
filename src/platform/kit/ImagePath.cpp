/*
 * Keeps one process-wide path; pointers handed out last only until the next set.
 */
#include "platform/kit/ImagePath.h"

#include <string>

namespace kit {

namespace {

std::string gImagePath;

}  // namespace

void ImageSetPath(const char* path)
{
    gImagePath = path ? path : "";
}

const char* ImageGetPath()
{
    return gImagePath.c_str();
}

}  // namespace kit
