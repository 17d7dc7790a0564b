#pragma once

#include <QtGlobal>

namespace vellora::model {

// The controllers exist once per running application. Each one registers itself
// as the shared instance while it lives, so that a test can build a fresh set and
// tear it down again; state stays in members, never in file-scope statics.
template <typename T>
class SharedInstance
{
public:
    static T &instance()
    {
        Q_ASSERT_X(s_instance, "SharedInstance", "controller not created");
        return *instancePointer();
    }
    // Cast on access, not in the constructor: while the base is being built the object
    // is not a T yet, and a polymorphic T would be cast before its vtable exists.
    static T *instancePointer() { return static_cast<T *>(s_instance); }

protected:
    SharedInstance() { s_instance = this; }
    ~SharedInstance()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
    SharedInstance(const SharedInstance &) = delete;
    SharedInstance &operator=(const SharedInstance &) = delete;

private:
    static inline SharedInstance *s_instance = nullptr;
};

} // namespace vellora::model
