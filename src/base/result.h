#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace tarnel {

// A value or an error. GCC 12 has no std::expected; this keeps the same shape
// so that callers read `if (!r) return r.error();` the same way.
template <typename T, typename E = QString>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const E &error() const { return std::get<1>(m_state); }

    T valueOr(T fallback) const { return hasValue() ? value() : std::move(fallback); }

private:
    template <std::size_t I, typename V>
    Result(std::in_place_index_t<I> index, V &&v) : m_state(index, std::forward<V>(v))
    {
    }
    std::variant<T, E> m_state;
};

// Success that carries no value, or an error: `Result<void>` is returned by
// operations whose caller needs the reason when they fail (a write, a move).
// `return {};` succeeds; `return fail(...)` fails.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    static Result failure(E error)
    {
        Result result;
        result.m_error = std::move(error);
        return result;
    }

    bool hasValue() const { return !m_error.has_value(); }
    explicit operator bool() const { return hasValue(); }

    const E &error() const { return *m_error; }

private:
    std::optional<E> m_error;
};

// Wraps an error so that `return Failure{...}` converts to any Result<T, E>.
template <typename E>
struct Failure {
    E error;
    template <typename T>
    operator Result<T, E>() const
    {
        return Result<T, E>::failure(error);
    }
};
Failure(const char *)->Failure<QString>;

inline Failure<QString> fail(QString message)
{
    return Failure<QString>{std::move(message)};
}

} // namespace tarnel
