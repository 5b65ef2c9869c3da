#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

namespace norvelle::db {

// A companion's column value: absent (the write leaves the column alone) or
// present. For a NULL column T is std::optional<...>, so "present null" is a
// present std::nullopt.
template <typename T>
class Value {
public:
    Value() = default;

    template <typename U>
        requires(std::is_convertible_v<U &&, T> && !std::is_same_v<std::remove_cvref_t<U>, Value>)
    Value(U&& value) : m_value(std::forward<U>(value)), m_present(true)
    {
    }

    static Value absent() { return Value(); }

    bool present() const { return m_present; }
    const T& value() const
    {
        if (!m_present)
            throw std::logic_error("Value::value() called on an absent value");
        return m_value;
    }

    bool operator==(const Value& other) const
    {
        return m_present == other.m_present && (!m_present || m_value == other.m_value);
    }

private:
    T m_value{};
    bool m_present = false;
};

} // namespace norvelle::db
