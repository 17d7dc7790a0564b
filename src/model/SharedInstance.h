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
        return *s_instance;
    }
    static T *instancePointer() { return s_instance; }

protected:
    SharedInstance() { s_instance = static_cast<T *>(this); }
    ~SharedInstance()
    {
        if (s_instance == static_cast<T *>(this))
            s_instance = nullptr;
    }
    SharedInstance(const SharedInstance &) = delete;
    SharedInstance &operator=(const SharedInstance &) = delete;

private:
    static inline T *s_instance = nullptr;
};

} // namespace vellora::model
