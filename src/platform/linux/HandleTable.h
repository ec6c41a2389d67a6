#pragma once
#include <map>
#include <mutex>
#include <optional>

#include "platform/linux/Win32Types.h"

namespace tollmere::platform {

// Objects behind opaque handle values, shared by every thread.
template <class T>
class HandleTable
{
public:
    explicit HandleTable(ULONG_PTR first)
        : m_next(first)
    {
    }

    ULONG_PTR add(T object)
    {
        std::lock_guard lock(m_mutex);
        const ULONG_PTR id = m_next;
        m_next += 4;
        m_objects.emplace(id, std::move(object));
        return id;
    }

    std::optional<T> find(ULONG_PTR id) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(id);
        if (it == m_objects.end())
            return std::nullopt;
        return it->second;
    }

    // Removes the object and hands it back; nothing when the handle is unknown.
    std::optional<T> take(ULONG_PTR id)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(id);
        if (it == m_objects.end())
            return std::nullopt;
        std::optional<T> object(std::move(it->second));
        m_objects.erase(it);
        return object;
    }

private:
    mutable std::mutex m_mutex;
    std::map<ULONG_PTR, T> m_objects;
    ULONG_PTR m_next;
};

} // namespace tollmere::platform
