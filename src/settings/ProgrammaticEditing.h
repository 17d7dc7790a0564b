#pragma once

namespace vellora::settings {

// Raised while the program itself ends editing (a settings popover that has just
// opened, a page-type choice that has just set the page size): the end of editing of a
// page width or height field then does not turn the page type into a custom one.
// Process-wide; main thread only.
inline bool programmaticEditingEnd = false;

// Raises programmaticEditingEnd for its lifetime and puts back what it found.
class ProgrammaticEditingScope
{
public:
    ProgrammaticEditingScope() : m_was(programmaticEditingEnd) { programmaticEditingEnd = true; }
    ~ProgrammaticEditingScope() { programmaticEditingEnd = m_was; }
    ProgrammaticEditingScope(const ProgrammaticEditingScope &) = delete;
    ProgrammaticEditingScope &operator=(const ProgrammaticEditingScope &) = delete;

private:
    bool m_was;
};

} // namespace vellora::settings
