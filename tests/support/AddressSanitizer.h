#pragma once

// STLVIEW_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whose
// shadow memory takes terabytes of address space: tests that cap the address
// space cannot run there.
#if defined(__SANITIZE_ADDRESS__)
#define STLVIEW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STLVIEW_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef STLVIEW_ADDRESS_SANITIZER
#define STLVIEW_ADDRESS_SANITIZER 0
#endif
