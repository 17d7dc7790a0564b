#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace vellora::platform {

// Why reading or writing an archive failed. Archive bytes are untrusted input:
// every failure comes back as one of these, never as a crash or an exception.
struct ArchiveError
{
    enum class Code {
        Malformed,       // not a binary property list, or its structure is broken
        TooLarge,        // the input is bigger than the reader accepts
        TooDeep,         // nesting deeper than the reader's bound
        Cycle,           // a container that contains itself
        NotKeyedArchive, // a valid property list without the keyed-archive structure
        DisallowedClass, // an object of a class the caller did not allow
        WrongKind,       // a value of the wrong kind where the layout expects another
        Unsupported,     // a value that cannot be archived
    };
    Code code = Code::Malformed;
    QString message;
};

// A value or the error that prevented it.
template <typename T>
class Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(ArchiveError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const ArchiveError &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, ArchiveError> m_state;
};

inline ArchiveError archiveError(ArchiveError::Code code, const QString &message)
{
    return ArchiveError{code, message};
}

} // namespace vellora::platform
