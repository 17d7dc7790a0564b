#pragma once

#include "model/ModelEvents.h"

#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vellora::testing {

// Listens to the model's change events and keeps them in the order they came, as a
// view would see them.
class ModelEventLog
{
public:
    ModelEventLog() = default;
    ~ModelEventLog() { detach(); }
    ModelEventLog(const ModelEventLog &) = delete;
    ModelEventLog &operator=(const ModelEventLog &) = delete;

    // Listens to these events from now on (and to no others).
    void attach(model::ModelEvents &events);
    void detach();
    void clear();

    QList<model::PageChanges> pages;
    QList<model::ListChanges> lists;
    QList<model::DocumentsChanges> documents;
    QList<QPair<QString, QString>> settings; // area, key
    // One line per event in arrival order: "pages Count|Selection", "list Entries",
    // "documents Current", "setting Document/rowCount".
    QStringList order;

    // How many events carried the flag.
    int count(model::PageChange flag) const;
    int count(model::ListChange flag) const;
    int count(model::DocumentsChange flag) const;
    // The index in `order` of the first line that starts with the text; -1 for none.
    int indexOf(const QString &start) const;

private:
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vellora::testing
