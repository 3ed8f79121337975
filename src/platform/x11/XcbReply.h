#pragma once

#include <cstdlib>
#include <memory>

// An xcb reply, freed as xcb asks (with free) when it goes.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;
