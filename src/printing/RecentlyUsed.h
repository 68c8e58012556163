#pragma once

#include <QHash>
#include <utility>

// Values worked out once and looked up again, up to about twice `limit` of
// them: what was used since the last turn is kept, what was not is let go
// at the next. A long job's recurring texts stay; its names, met once
// each, pass through.
template <typename Key, typename Value>
class RecentlyUsed {
public:
    explicit RecentlyUsed(qsizetype limit) : limit(limit) { }

    // The value of the key, made by make(key) when it is not kept.
    template <typename Make>
    const Value& get(const Key& key, Make make)
    {
        if (const auto found = recent.constFind(key); found != recent.cend())
            return *found;
        if (recent.size() >= limit)
            older = std::exchange(recent, {});
        if (const auto found = older.find(key); found != older.end())
            return *recent.insert(key, std::move(*found));
        return *recent.insert(key, make(key));
    }

private:
    qsizetype limit;
    QHash<Key, Value> recent;
    QHash<Key, Value> older;
};
