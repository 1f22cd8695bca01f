/*
 * Holds one modifiable copy of the native binding, made on first use.
 */
#include "WindowSystemGl.h"

WindowSystemGl& windowSystemGl() {
    static WindowSystemGl binding = nativeWindowSystemGl();
    return binding;
}
