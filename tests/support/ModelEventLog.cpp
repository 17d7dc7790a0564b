/*
 * Keeps two records of the change signals of one ModelEvents object: a typed list per signal, and
 * `order`, which holds a line of text for each event whatever its kind. The lambdas connected by
 * attach() append to both, so the kinds can be counted apart while their sequence stays known.
 * detach() ends the listening and leaves the records alone; clear() empties the records and leaves
 * the connections alone. The count() overloads read the typed lists, indexOf() reads the text.
 */
#include "support/ModelEventLog.h"

namespace vellora::testing {
namespace {

// Names come out in the order of the table, not of the flags: Selection and Count together give
// "Count|Selection". A flag without a table entry leaves no trace in the text, so a new enum value
// needs one. Flag is deduced from the first entry, which is why callers spell that one as
// std::pair.
template <typename Flags, typename Flag>
QString flagNames(Flags flags, std::initializer_list<std::pair<Flag, const char *>> names)
{
    QStringList parts;
    for (const auto &[flag, name] : names)
        if (flags.testFlag(flag))
            parts.append(QString::fromLatin1(name));
    return parts.join(QLatin1Char('|'));
}

} // namespace

void ModelEventLog::attach(model::ModelEvents &events)
{
    using namespace model;
    // Without this, attaching twice to the same object would log each event twice.
    detach();
    // The lambda holds `this` and has no receiver object to end it, so the connection must be kept
    // for detach(), which the destructor calls too.
    m_connections.append(QObject::connect(&events, &ModelEvents::pagesChanged, [this](PageChanges changes) {
        pages.append(changes);
        order.append(QStringLiteral("pages ")
                     + flagNames(changes, {std::pair{PageChange::Contents, "Contents"},
                                           {PageChange::Count, "Count"},
                                           {PageChange::Selection, "Selection"},
                                           {PageChange::Geometry, "Geometry"},
                                           {PageChange::ItemSelection, "ItemSelection"},
                                           {PageChange::Items, "Items"}}));
    }));
    m_connections.append(QObject::connect(&events, &ModelEvents::pictureListChanged, [this](ListChanges changes) {
        lists.append(changes);
        order.append(QStringLiteral("list ")
                     + flagNames(changes, {std::pair{ListChange::Entries, "Entries"},
                                           {ListChange::Order, "Order"},
                                           {ListChange::Selection, "Selection"},
                                           {ListChange::Thumbnails, "Thumbnails"}}));
    }));
    m_connections.append(
        QObject::connect(&events, &ModelEvents::openDocumentsChanged, [this](DocumentsChanges changes) {
            documents.append(changes);
            order.append(QStringLiteral("documents ")
                         + flagNames(changes, {std::pair{DocumentsChange::Buttons, "Buttons"},
                                               {DocumentsChange::Current, "Current"},
                                               {DocumentsChange::Edited, "Edited"},
                                               {DocumentsChange::Visibility, "Visibility"},
                                               {DocumentsChange::Splash, "Splash"}}));
        }));
    m_connections.append(
        QObject::connect(&events, &ModelEvents::settingChanged, [this](const QString &area, const QString &key) {
            // The two-argument arg() below fills both places in one pass, so an area that itself
            // contains "%2" stays as it is.
            settings.append({area, key});
            order.append(QStringLiteral("setting %1/%2").arg(area, key));
        }));
}

void ModelEventLog::detach()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    // With the handles gone, a second detach() has nothing to do.
    m_connections.clear();
}

void ModelEventLog::clear()
{
    // All five go together, otherwise `order` would no longer match the typed lists.
    pages.clear();
    lists.clear();
    documents.clear();
    settings.clear();
    order.clear();
}

// Counts events, not changes: after "pages Count|Selection" and "pages Count", Count gives 2 and
// Selection 1.
int ModelEventLog::count(model::PageChange flag) const
{
    return int(std::count_if(pages.begin(), pages.end(), [flag](auto changes) { return changes.testFlag(flag); }));
}

int ModelEventLog::count(model::ListChange flag) const
{
    return int(std::count_if(lists.begin(), lists.end(), [flag](auto changes) { return changes.testFlag(flag); }));
}

int ModelEventLog::count(model::DocumentsChange flag) const
{
    return int(
        std::count_if(documents.begin(), documents.end(), [flag](auto changes) { return changes.testFlag(flag); }));
}

// Matches only from the start of a line: "pages Count" finds "pages Count|Selection" but not
// "pages Contents|Count".
int ModelEventLog::indexOf(const QString &start) const
{
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i).startsWith(start))
            return i;
    return -1;
}

} // namespace vellora::testing
