#pragma once

#include <cairo.h>
#include <utility>

namespace vellora::platform {

// Shared ownership of a cairo surface through cairo's own reference count, so a
// surface can be handed from the thread that decoded it to the one that draws it.
class CairoSurface
{
public:
    CairoSurface() = default;
    // Takes over one reference (as returned by a cairo create function).
    static CairoSurface adopt(cairo_surface_t *surface) { return CairoSurface(surface); }
    // Adds a reference of its own.
    static CairoSurface share(cairo_surface_t *surface)
    {
        return CairoSurface(surface ? cairo_surface_reference(surface) : nullptr);
    }

    CairoSurface(const CairoSurface &other) : m_surface(other.m_surface)
    {
        if (m_surface)
            cairo_surface_reference(m_surface);
    }
    CairoSurface(CairoSurface &&other) noexcept : m_surface(std::exchange(other.m_surface, nullptr)) {}
    CairoSurface &operator=(CairoSurface other) noexcept
    {
        std::swap(m_surface, other.m_surface);
        return *this;
    }
    ~CairoSurface()
    {
        if (m_surface)
            cairo_surface_destroy(m_surface);
    }

    cairo_surface_t *get() const { return m_surface; }
    explicit operator bool() const { return m_surface && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }

private:
    explicit CairoSurface(cairo_surface_t *surface) : m_surface(surface) {}
    cairo_surface_t *m_surface = nullptr;
};

// One drawing context, owned by the code that made it.
class CairoContext
{
public:
    CairoContext() = default;
    explicit CairoContext(cairo_surface_t *surface) : m_cr(surface ? cairo_create(surface) : nullptr) {}
    CairoContext(CairoContext &&other) noexcept : m_cr(std::exchange(other.m_cr, nullptr)) {}
    CairoContext &operator=(CairoContext &&other) noexcept
    {
        std::swap(m_cr, other.m_cr);
        return *this;
    }
    CairoContext(const CairoContext &) = delete;
    CairoContext &operator=(const CairoContext &) = delete;
    ~CairoContext() { reset(); }

    void reset()
    {
        if (m_cr)
            cairo_destroy(std::exchange(m_cr, nullptr));
    }
    cairo_t *get() const { return m_cr; }
    explicit operator bool() const { return m_cr && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS; }

private:
    cairo_t *m_cr = nullptr;
};

} // namespace vellora::platform
