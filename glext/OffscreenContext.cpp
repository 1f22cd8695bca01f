/*
 * Routes both destruction and failed opening through the platform's close().
 */
#include "OffscreenContext.h"

OffscreenContext::~OffscreenContext() {
    close();
}

bool OffscreenContext::fail(const char* reason) {
    close();
    errorText = reason;
    return false;
}
