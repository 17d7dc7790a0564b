#pragma once

#include <QHash>
#include <QList>
#include <list>
#include <utility>

namespace vellora::render {

// A map bounded by the summed cost (bytes) of its entries: inserting beyond the
// budget evicts the least recently used entries first. Not locked: the owner locks.
template <typename Key, typename Value>
class LruCache
{
public:
    explicit LruCache(qint64 budget = 0) : m_budget(budget) {}

    // Stores or replaces the entry, then evicts down to the budget. An entry that
    // alone exceeds the budget is not kept (and the old one under the key is gone).
    bool insert(const Key &key, Value value, qint64 cost)
    {
        remove(key);
        if (cost < 0)
            cost = 0;
        if (cost > m_budget)
            return false;
        m_order.push_front(Node{key, std::move(value), cost});
        m_index.insert(key, m_order.begin());
        m_total += cost;
        trim();
        return true;
    }

    // The entry, now the most recently used; null when absent. Valid until the next change.
    const Value *find(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it.value());
        return &m_order.front().value;
    }

    // Looks without making the entry more recent.
    const Value *peek(const Key &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &it.value()->value;
    }

    bool contains(const Key &key) const { return m_index.contains(key); }

    bool remove(const Key &key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        m_total -= it.value()->cost;
        m_order.erase(it.value());
        m_index.erase(it);
        return true;
    }

    void clear()
    {
        m_order.clear();
        m_index.clear();
        m_total = 0;
    }

    void setBudget(qint64 budget)
    {
        m_budget = budget;
        trim();
    }
    qint64 budget() const { return m_budget; }
    qint64 totalCost() const { return m_total; }
    int count() const { return int(m_index.size()); }

    // Keys from the most to the least recently used.
    QList<Key> keys() const
    {
        QList<Key> result;
        result.reserve(count());
        for (const Node &node : m_order)
            result.append(node.key);
        return result;
    }

private:
    struct Node
    {
        Key key;
        Value value;
        qint64 cost;
    };

    void trim()
    {
        while (m_total > m_budget && !m_order.empty()) {
            m_total -= m_order.back().cost;
            m_index.remove(m_order.back().key);
            m_order.pop_back();
        }
    }

    std::list<Node> m_order; // front: most recently used
    QHash<Key, typename std::list<Node>::iterator> m_index;
    qint64 m_budget;
    qint64 m_total = 0;
};

} // namespace vellora::render
