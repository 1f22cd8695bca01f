#pragma once

#include <Model/COM/NMR_DLLInterfaces.h>

namespace stlmesh {

// Owns one lib3mf object and releases it when the scope ends.
class Lib3mfHandle {
public:
    Lib3mfHandle() = default;
    Lib3mfHandle(const Lib3mfHandle&) = delete;
    Lib3mfHandle& operator=(const Lib3mfHandle&) = delete;
    ~Lib3mfHandle() {
        if (object) NMR::lib3mf_release(object);
    }

    // Where a lib3mf call that makes an object of that type puts it.
    template <class Object>
    Object** out() {
        return reinterpret_cast<Object**>(&object);
    }
    template <class Object>
    Object* get() const {
        return static_cast<Object*>(object);
    }

private:
    NMR::PLib3MFBase* object = nullptr;
};

}  // namespace stlmesh
